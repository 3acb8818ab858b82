// Fresh memory backed with pages ahead of its use (MVN::BackPagesNow, MVN::PagesBackedAhead):
// no byte of a block or around it changes, a writer behind the backing meets every byte as it
// was, and several blocks backed at once, each behind a writer on a thread of its own and some
// let go half way, end whole. Run natively under ThreadSanitizer too, where the first race
// between a helper's touch of a piece and its writer's fails the test.
#include "foundation/FreshPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Large enough for the backing's helper threads (it gives them to blocks of 32 MiB and more).
constexpr size_t kThreadedBlockBytes = (size_t{33} << 20) + 4099;

// The byte a block holds at i before anything writes it.
uint8_t Before(size_t i) { return static_cast<uint8_t>(i * 131 + 7); }

// Blocks of every size the backing splits differently (one page, a lock piece and a byte
// more, enough for threads), at an odd address: no byte changes, in the block or around it.
TEST(FreshPages, BackingChangesNoByte) {
  const size_t guard = 8192;
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{4095}, (size_t{4} << 20) + 1, kThreadedBlockBytes}) {
    std::vector<uint8_t> block(bytes + 2 * guard + 1);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Before(i);
    const std::vector<uint8_t> before = block;
    MVN::BackPagesNow(block.data() + guard + 1, bytes);
    EXPECT_TRUE(block == before) << bytes;
  }
}

// A writer that fills a block in order, steps of an odd size apart, behind the pages backed
// ahead of it: every byte it comes to is the one that was there, each Reach answers at least
// what was asked and never past the block, and a backing let go half way stops at once.
TEST(FreshPages, BackedAheadOfTheWriterEveryByteStaysUntilItIsWritten) {
  for (size_t bytes : {size_t{0}, size_t{4095}, (size_t{4} << 20) + 1, kThreadedBlockBytes}) {
    for (const bool halfWay : {false, true}) {
      SCOPED_TRACE(std::to_string(bytes) + (halfWay ? " bytes, let go half way" : " bytes"));
      std::vector<uint8_t> block(bytes + 1);
      for (size_t i = 0; i < block.size(); ++i) block[i] = Before(i);
      uint8_t* start = block.data() + 1;  // an odd address
      const size_t end = halfWay ? bytes / 2 : bytes;
      size_t wrong = 0, reached = 0;
      {
        MVN::PagesBackedAhead backing(start, bytes);
        const size_t step = 65537;
        for (size_t at = 0; at < end; at += step) {
          const size_t to = std::min(end, at + step);
          if (to > reached) {
            const size_t now = backing.Reach(to);
            EXPECT_GE(now, to);
            EXPECT_LE(now, bytes);
            reached = now;
          }
          for (size_t i = at; i < to; ++i) {
            if (start[i] != Before(i + 1)) ++wrong;
            start[i] = static_cast<uint8_t>(i);
          }
        }
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_EQ(block[0], 7u);
      for (size_t i = end; i < bytes; ++i)
        if (start[i] != Before(i + 1)) ++wrong;
      EXPECT_EQ(wrong, 0u) << "the bytes past the writer";
    }
  }
}

// What one writer found of its block.
struct WriterResult {
  size_t wrongBefore = 0;  // bytes it came to that were not as they had been
  size_t wrongAfter = 0;   // bytes not as it left them, once its backing went
  size_t beyond = 0;       // answers of Reach short of the asked end or past the block
};

// Fills a block of its own from its start behind a backing, in steps of random sizes from a
// byte to a few pieces, up to `end`, each step reached first; the backing goes when it stops.
WriterResult WriteBehindTheBacking(size_t bytes, size_t end, unsigned seed) {
  WriterResult result;
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
  for (size_t i = 0; i < bytes; ++i) block[i] = Before(i);
  std::mt19937 draw(seed);
  std::uniform_int_distribution<size_t> step(1, size_t{9} << 20);
  {
    MVN::PagesBackedAhead backing(block.get(), bytes);
    size_t reached = 0;
    for (size_t at = 0; at < end;) {
      const size_t to = std::min(end, at + (draw() % 4 == 0 ? draw() % 4097 + 1 : step(draw)));
      if (to > reached) {
        reached = backing.Reach(to);
        if (reached < to || reached > bytes) ++result.beyond;
      }
      for (size_t i = at; i < to; ++i) {
        if (block[i] != Before(i)) ++result.wrongBefore;
        block[i] = static_cast<uint8_t>(i ^ seed);
      }
      at = to;
    }
  }
  for (size_t i = 0; i < bytes; ++i)
    if (block[i] != (i < end ? static_cast<uint8_t>(i ^ seed) : Before(i))) ++result.wrongAfter;
  return result;
}

// Blocks backed at once, as a reader backs each signal's samples, each behind a writer on a
// thread of its own, some let go at a random point before their end, while other threads
// back blocks of their own in one go: every writer's block ends as it left it.
TEST(FreshPages, SeveralBlocksBackedAtOnceEachBehindItsOwnWriterEndWhole) {
  constexpr unsigned kWriters = 3;
  std::vector<WriterResult> results(kWriters);
  std::vector<std::thread> writers;
  for (unsigned w = 0; w < kWriters; ++w) {
    writers.emplace_back([&results, w] {
      const unsigned seed = 17 + w;
      const size_t bytes = kThreadedBlockBytes + w * 12289;
      const size_t end = w == 1 ? bytes / 3 + seed : bytes;  // the second lets go a third of the way
      results[w] = WriteBehindTheBacking(bytes, end, seed);
    });
  }
  std::vector<std::vector<uint8_t>> backedInOneGo(2);
  std::vector<std::thread> others;
  for (std::vector<uint8_t>& block : backedInOneGo) {
    block.assign(kThreadedBlockBytes, 0x5A);
    others.emplace_back([&block] { MVN::BackPagesNow(block.data(), block.size()); });
  }
  for (std::thread& writer : writers) writer.join();
  for (std::thread& other : others) other.join();
  for (unsigned w = 0; w < kWriters; ++w) {
    SCOPED_TRACE("writer " + std::to_string(w + 1));
    EXPECT_EQ(results[w].wrongBefore, 0u);
    EXPECT_EQ(results[w].wrongAfter, 0u);
    EXPECT_EQ(results[w].beyond, 0u);
  }
  for (const std::vector<uint8_t>& block : backedInOneGo)
    EXPECT_EQ(std::count(block.begin(), block.end(), uint8_t{0x5A}), static_cast<std::ptrdiff_t>(block.size()));
}

}  // namespace
