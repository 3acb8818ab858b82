#include "platform/zef/trace/BlockLayout.h"

#include <algorithm>

namespace ZefStandIn {

BlockLayout::BlockLayout(const TraceView& view, const ColumnScale& scale) : scale_(scale) {
  const LONG records = view.ShownRecording() ? std::max<LONG>(view.ShownRecords(), 0) : 0;
  starts_.reserve(static_cast<size_t>(records) + 1);
  int64_t sample = 0;
  for (LONG r = 0; r < records; ++r) {
    starts_.push_back(sample);
    sample += std::max<LONG>(view.ShownLength(r), 0);
  }
  starts_.push_back(sample);
}

LONG BlockLayout::BlockAt(int64_t position) const {
  if (position < 0 || Count() == 0) return -1;
  // The last block whose first column is at or before the position: a block without a
  // column of its own gives way to the next one.
  LONG found = 0;
  for (LONG b = 0; b < Count(); ++b)
    if (FirstColumn(b) <= position) found = b;
  return position >= EndOfData() ? Count() : found;
}

LONG BlockLayout::FirstBlockFrom(LONG block, int64_t position) const {
  for (LONG b = std::max<LONG>(block, 0); b < Count(); ++b)
    if (EndColumn(b) > FirstColumn(b) && EndColumn(b) > position) return b;
  return -1;
}

}  // namespace ZefStandIn
