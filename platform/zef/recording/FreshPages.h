#pragma once
// Fresh memory that a reader is about to fill. Each page's first touch traps into the system,
// and on a virtual machine a trap costs more than the page's fill: the system backs the pages
// in one call for each large piece, and a few threads make the first touches side by side.
#include <cstddef>
#include <memory>

namespace ZefStandIn::Rec {

// Backs [start, start + bytes), memory allocated and not yet written, with pages now; changes
// no byte. Where the system refuses, nothing is done: the pages come at their first touch.
void BackPagesNow(void* start, size_t bytes);

// An allocator whose large blocks are backed as they are allocated: a vector that grows to
// megabytes copies into, and then fills, fresh memory at every doubling.
template <class T>
struct BackedAllocator {
  using value_type = T;
  // Smaller blocks come from memory the heap has touched already, mostly.
  static constexpr size_t kBackedBytes = size_t{1} << 20;

  BackedAllocator() = default;
  template <class U>
  BackedAllocator(const BackedAllocator<U>&) {}

  T* allocate(size_t n) {
    T* block = std::allocator<T>().allocate(n);
    if (n * sizeof(T) >= kBackedBytes) BackPagesNow(block, n * sizeof(T));
    return block;
  }
  void deallocate(T* block, size_t n) { std::allocator<T>().deallocate(block, n); }

  template <class U>
  bool operator==(const BackedAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const BackedAllocator<U>&) const { return false; }
};

}  // namespace ZefStandIn::Rec
