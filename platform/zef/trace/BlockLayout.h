#pragma once
// The blocks (records) of a trace view laid end to end at a column scale: each block's first
// sample counted from the recording's start, its first column and its end column, and the end
// of the data. A block of fewer samples than a column may hold no column of its own.
#include <cstdint>
#include <vector>

#include "platform/zef/trace/ColumnScale.h"
#include "platform/zef/trace/TraceView.h"

namespace ZefStandIn {

class BlockLayout {
 public:
  BlockLayout(const TraceView& view, const ColumnScale& scale);

  LONG Count() const { return static_cast<LONG>(starts_.size()) - 1; }
  bool IsBlock(LONG block) const { return block >= 0 && block < Count(); }
  int64_t FirstSample(LONG block) const { return starts_[block]; }
  int64_t Length(LONG block) const { return starts_[block + 1] - starts_[block]; }
  int64_t TotalSamples() const { return starts_.back(); }
  int64_t FirstColumn(LONG block) const { return scale_.ColumnOf(starts_[block]); }
  int64_t EndColumn(LONG block) const { return scale_.ColumnOf(starts_[block + 1]); }
  int64_t EndOfData() const { return scale_.ColumnOf(TotalSamples()); }
  // The block whose columns hold the position; -1 before the data or without blocks, the
  // number of blocks at or beyond the end.
  LONG BlockAt(int64_t position) const;
  // The first block from block on that has a column at or after position, or -1.
  LONG FirstBlockFrom(LONG block, int64_t position) const;
  const ColumnScale& Scale() const { return scale_; }

 private:
  ColumnScale scale_;
  std::vector<int64_t> starts_;  // first sample of each block, then the total
};

}  // namespace ZefStandIn
