/*
 * Stores bits in 32-bit words, bit n being bit n % 32 of word n / 32. Setting goes through GrowFor
 * before it touches a word, while clearing and testing treat bits outside the storage as zero. A
 * walk over the set bits starts with FindFirstSet and goes on with FindNextSet, both sharing the
 * scan position that ScanFrom leaves.
 */
#include "controls/auxgrid/BitArray.h"

#include <algorithm>

namespace AuxGrid {

// At least 1, since GrowFor divides by it.
BitArray::BitArray(int granularityWords) : granularity_(std::max(granularityWords, 1)) {}

void BitArray::GrowFor(int bit) {
  const int needed = bit / 32 + 1;
  if (needed <= WordCount()) return;
  // Rounds up to a multiple of the granularity: with 4, bit 130 needs 5 words and gets 8.
  const int words = (needed + granularity_ - 1) / granularity_ * granularity_;
  words_.resize(static_cast<size_t>(words), 0u);
}

void BitArray::Set(int bit) {
  if (bit < 0) return;
  GrowFor(bit);
  words_[static_cast<size_t>(bit / 32)] |= 1u << (bit % 32);
}

void BitArray::Clear(int bit) {
  if (bit < 0 || bit >= CapacityBits()) return;
  words_[static_cast<size_t>(bit / 32)] &= ~(1u << (bit % 32));
}

void BitArray::SetRange(int first, int last) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  // A range wholly below zero must not grow the storage or set bit 0.
  if (last < 0) return;
  GrowFor(last);
  for (int bit = first; bit <= last; ++bit) words_[static_cast<size_t>(bit / 32)] |= 1u << (bit % 32);
}

void BitArray::ClearRange(int first, int last) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  // With no storage this gives -1 and the loop does not run.
  last = std::min(last, CapacityBits() - 1);
  for (int bit = first; bit <= last; ++bit) words_[static_cast<size_t>(bit / 32)] &= ~(1u << (bit % 32));
}

void BitArray::ClearAll() { std::fill(words_.begin(), words_.end(), 0u); }

bool BitArray::Test(int bit) const {
  return bit >= 0 && bit < CapacityBits() && (words_[static_cast<size_t>(bit / 32)] >> (bit % 32) & 1u) != 0;
}

int BitArray::ScanFrom(int bit) {
  for (; bit < CapacityBits(); ++bit) {
    if (Test(bit)) {
      scanWord_ = bit / 32;
      scanBit_ = bit % 32;
      return bit;
    }
  }
  // Parks the position past the end, so that a further FindNextSet also returns -1 while the
  // storage keeps its size.
  scanWord_ = WordCount();
  scanBit_ = 0;
  return -1;
}

int BitArray::FindFirstSet() { return ScanFrom(0); }

// After bit 37 (word 1, bit 5) the search resumes at 38. On a fresh array it would start at bit 1,
// so FindFirstSet must come first.
int BitArray::FindNextSet() { return ScanFrom(scanWord_ * 32 + scanBit_ + 1); }

int BitArray::FindLastSetEnd() const {
  for (int word = WordCount() - 1; word >= 0; --word) {
    const uint32_t bits = words_[static_cast<size_t>(word)];
    if (!bits) continue;
    // The word is not zero here, so the search downwards is sure to stop.
    int high = 31;
    while (!(bits >> high & 1u)) --high;
    return word * 32 + high + 1;
  }
  return 0;
}

}  // namespace AuxGrid
