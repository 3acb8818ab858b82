#pragma once
// The bytes the program holds on its C++ heap, counted by its own operator new and delete: the
// current count and the highest since the last reset. Allocations made outside operator new
// (the C run-time's malloc, COM's task allocator, BSTRs, Wine's own) are not seen; in the
// benchmark those are a few small objects.
#include <cstddef>

namespace Bench {

struct HeapMeter {
  static std::size_t Current();
  static std::size_t Peak();
  // The peak becomes the current count: the next Peak() is the highest from now on.
  static void ResetPeak();
};

}  // namespace Bench
