#pragma once
// Fresh memory about to be filled. Each page's first touch traps into the system,
// and on a virtual machine a trap costs more than the page's fill: the system backs the pages
// in one call for each large piece, and a few threads make the first touches side by side.
#include <cstddef>

namespace MVN {

// Backs [start, start + bytes), memory allocated and not yet written, with pages now; changes
// no byte. Where the system refuses, nothing is done: the pages come at their first touch.
void BackPagesNow(void* start, size_t bytes);

}  // namespace MVN
