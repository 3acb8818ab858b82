#include "foundation/FreshPages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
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

// Backs one piece of at most kLockPieceBytes; false where the system refuses.
bool BackPiece(const std::uint8_t* start, size_t bytes) {
  // Refused: the rest comes at its first touches, as it would have (a read of a page that is
  // not backed would map a shared zero page, and its first write trap all the same).
  if (!LockAndRelease(const_cast<std::uint8_t*>(start), bytes)) return false;
  // A backed page still traps once, at the program's first touch of it (the virtual machine
  // maps it then): a read here takes that trap on this thread.
  const volatile std::uint8_t* page = start;
  for (size_t at = 0; at < bytes; at += kPageBytes) (void)page[at];
  return true;
}

void Back(const std::uint8_t* start, size_t bytes) {
  for (size_t done = 0; done < bytes; done += kLockPieceBytes)
    if (!BackPiece(start + done, std::min(kLockPieceBytes, bytes - done))) return;
}

// The helper threads a block of that size is given.
unsigned HelpersFor(size_t bytes) {
  return bytes < kThreadedBytes ? 0 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

}  // namespace

void BackPagesNow(void* start, size_t bytes) {
  auto* first = static_cast<std::uint8_t*>(start);
  const unsigned threads = std::max(HelpersFor(bytes), 1u);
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

// The block's pieces, taken in order by the helpers and the writer alike: each is backed by
// whoever takes it, and marked done once it may be written.
struct PagesBackedAhead::Pieces {
  const std::uint8_t* start;
  size_t bytes;
  size_t count;
  std::unique_ptr<std::atomic<bool>[]> done;
  std::atomic<size_t> next{0};        // the next piece to take
  std::atomic<bool> refused{false};   // the system refused a lock: the rest come at first touch
  std::atomic<bool> stopping{false};
  std::vector<std::thread> helpers;

  Pieces(const std::uint8_t* first, size_t size)
      : start(first), bytes(size), count((size + kLockPieceBytes - 1) / kLockPieceBytes),
        done(new std::atomic<bool>[count]) {
    for (size_t p = 0; p < count; ++p) done[p].store(false, std::memory_order_relaxed);
  }
  // Takes the next piece, unless none is left: false then.
  bool TakeOne() {
    const size_t p = next.fetch_add(1, std::memory_order_relaxed);
    if (p >= count) return false;
    const size_t at = p * kLockPieceBytes;
    if (!refused.load(std::memory_order_relaxed) && !BackPiece(start + at, std::min(kLockPieceBytes, bytes - at)))
      refused.store(true, std::memory_order_relaxed);
    done[p].store(true, std::memory_order_release);
    return true;
  }
  void Help() {
    while (!stopping.load(std::memory_order_relaxed) && TakeOne()) {
    }
  }
};

PagesBackedAhead::PagesBackedAhead(void* start, size_t bytes)
    : pieces_(std::make_unique<Pieces>(static_cast<const std::uint8_t*>(start), bytes)) {
  const unsigned helpers = HelpersFor(bytes);
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      pieces_->helpers.emplace_back(&Pieces::Help, pieces_.get());
    } catch (const std::system_error&) {
      break;  // the writer backs what the helpers there are do not
    }
  }
}

PagesBackedAhead::~PagesBackedAhead() {
  pieces_->stopping.store(true, std::memory_order_relaxed);
  for (std::thread& helper : pieces_->helpers) helper.join();
}

size_t PagesBackedAhead::Reach(size_t end) {
  Pieces& pieces = *pieces_;
  while (reached_ < end && reached_ < pieces.bytes) {
    const size_t p = reached_ / kLockPieceBytes;
    // A piece not taken yet is taken here; one a helper backs now is waited for.
    while (!pieces.done[p].load(std::memory_order_acquire))
      if (pieces.next.load(std::memory_order_relaxed) > p || !pieces.TakeOne()) std::this_thread::yield();
    reached_ = std::min(pieces.bytes, (p + 1) * kLockPieceBytes);
  }
  return std::max(reached_, end);
}

}  // namespace MVN
