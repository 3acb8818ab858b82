/*
 * Replaces the program's global operator new and delete to count the bytes held on the C++ heap.
 * Each allocation goes through Allocate, which stores the requested size in front of the block,
 * and each release through Free, which reads it back. Both keep two atomic counters, which
 * HeapMeter reads and resets; the headers themselves are not counted.
 */
#include "bench/HeapMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> current{0};
std::atomic<std::size_t> peak{0};

// Each block carries its size in front of it, padded to the strictest fundamental alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t bytes) {
  void* block = std::malloc(bytes + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = bytes;
  std::size_t now = current.fetch_add(bytes) + bytes;
  // A failed exchange reloads `seen`, so the loop ends once this thread has stored its count or
  // another has stored one at least as high.
  for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  // The size is read from the header before the block is freed.
  current.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Allocate(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }

namespace Bench {

std::size_t HeapMeter::Current() { return current.load(); }
std::size_t HeapMeter::Peak() { return peak.load(); }
void HeapMeter::ResetPeak() { peak.store(current.load()); }

}  // namespace Bench
