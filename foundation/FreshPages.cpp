#include "foundation/FreshPages.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace MVN {

namespace {

// Touching one byte in each 4 KiB touches every page, whatever the page size.
constexpr size_t kPageBytes = 4096;
// Locked a piece at a time and let go at once, so that the locked-memory limit of a process
// without privileges (often 8 MiB) does not refuse it; nothing stays locked.
constexpr size_t kLockPieceBytes = size_t{4} << 20;
// Smaller blocks are backed by the calling thread alone; larger ones by this many at most.
constexpr size_t kThreadedBytes = size_t{32} << 20;
constexpr unsigned kMostThreads = 4;

// Locking a range makes the system back every page of it in one call.
bool LockAndRelease(void* start, size_t bytes) {
#ifdef _WIN32
  if (!VirtualLock(start, bytes)) return false;
  VirtualUnlock(start, bytes);
#else
  if (mlock(start, bytes) != 0) return false;
  munlock(start, bytes);
#endif
  return true;
}

void Back(const std::uint8_t* start, size_t bytes) {
  for (size_t done = 0; done < bytes; done += kLockPieceBytes) {
    const size_t piece = std::min(kLockPieceBytes, bytes - done);
    // Refused: the rest comes at its first touches, as it would have (a read of a page that
    // is not backed would map a shared zero page, and its first write trap all the same).
    if (!LockAndRelease(const_cast<std::uint8_t*>(start + done), piece)) return;
    // A backed page still traps once, at the program's first touch of it (the virtual
    // machine maps it then): a read here takes that trap on this thread.
    const volatile std::uint8_t* page = start + done;
    for (size_t at = 0; at < piece; at += kPageBytes) (void)page[at];
  }
}

}  // namespace

void BackPagesNow(void* start, size_t bytes) {
  auto* first = static_cast<std::uint8_t*>(start);
  const unsigned threads =
      bytes < kThreadedBytes ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  // Parts of whole lock pieces, one to each thread; the calling thread takes the last.
  const size_t pieces = (bytes + kLockPieceBytes - 1) / kLockPieceBytes;
  const size_t partBytes = (pieces + threads - 1) / threads * kLockPieceBytes;
  std::vector<std::thread> helpers;
  size_t at = 0;
  for (unsigned t = 1; t < threads && at + partBytes < bytes; ++t, at += partBytes) {
    try {
      helpers.emplace_back(Back, first + at, partBytes);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest on this one
    }
  }
  Back(first + at, bytes - at);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace MVN
