#pragma once
// Fresh memory about to be filled. Each page's first touch traps into the system,
// and on a virtual machine a trap costs more than the page's fill: the system backs the pages
// in one call for each large piece, and a few threads make the first touches side by side.
#include <cstddef>
#include <memory>

namespace MVN {

// Backs [start, start + bytes), memory allocated and not yet written, with pages now; changes
// no byte. Where the system refuses, nothing is done: the pages come at their first touch.
void BackPagesNow(void* start, size_t bytes);

// Fresh memory that one writer fills in order from its start: its pages are backed a piece at
// a time, in order, by a few threads of its own that work ahead of the writer, so that the
// backing and the filling overlap. The writer calls Reach(end) before it writes below end,
// which waits for the pieces up to there (and backs pieces itself that no thread has taken).
// Blocks under 32 MiB, and a system that gives no thread, are backed by the writer's own
// thread as it reaches them. Changes no byte; its threads are stopped and joined when it goes,
// which must be before the memory goes.
class PagesBackedAhead {
 public:
  PagesBackedAhead(void* start, size_t bytes);
  ~PagesBackedAhead();
  PagesBackedAhead(const PagesBackedAhead&) = delete;
  PagesBackedAhead& operator=(const PagesBackedAhead&) = delete;

  // Waits until [start, start + end) may be written; the offset up to which it may now be
  // written (end or more, at most the block's size).
  size_t Reach(size_t end);

 private:
  struct Pieces;
  std::unique_ptr<Pieces> pieces_;
  size_t reached_ = 0;
};

}  // namespace MVN
