/*
 * Keeps which data column stands at each view position and how wide each data column is, and reads
 * and writes both as a block. The order list is indexed by view position and the width list by
 * data column, so width calls go through MapViewColumn first. An empty width list is a valid state
 * that means default widths; it is filled in before a width is stored or a column is added. Load
 * checks the block's form only, so Fits or Grow has to judge a loaded order before it is relied
 * on.
 */
#include "tableview/ColumnLayout.h"

#include <algorithm>

#include "foundation/XMVN.h"

namespace TVF {

void ColumnLayout::Rebuild(uint32_t count, int32_t defaultWidth) {
  order_.clear();
  widths_.clear();
  for (uint32_t d = 0; d < count; ++d) {
    order_.push_back(d);
    widths_.push_back(defaultWidth);
  }
}

bool ColumnLayout::Fits(uint32_t count) const {
  // An older block's layout has no widths: every column shows at the default width.
  if (order_.size() != count || (!widths_.empty() && widths_.size() != count)) return false;
  // With the length already equal to count, no repeats and no value out of range are enough to
  // prove a permutation.
  std::vector<bool> seen(count, false);
  for (uint32_t d : order_) {
    if (d >= count || seen[d]) return false;
    seen[d] = true;
  }
  return true;
}

void ColumnLayout::Grow(uint32_t count, int32_t defaultWidth) {
  // The layout is tested against its own size, which tells a sound layout that merely lacks
  // columns from a damaged one.
  if (count < order_.size() || !Fits(static_cast<uint32_t>(order_.size()))) {
    Rebuild(count, defaultWidth);
    return;
  }
  // Without this, the widths appended below would land at the front of an empty list and belong to
  // the wrong data columns.
  if (count > order_.size()) StoreShownDefaultWidths(defaultWidth);
  for (uint32_t d = static_cast<uint32_t>(order_.size()); d < count; ++d) {
    order_.push_back(d);
    widths_.push_back(defaultWidth);
  }
}

HRESULT ColumnLayout::Move(int from, int to) {
  if (from <= 0 || to <= 0 || static_cast<size_t>(from) >= order_.size()) return E_FAIL;
  uint32_t column = order_[static_cast<size_t>(from)];
  // The target counts positions after the removal: moving 1 to 3 in 0 1 2 3 leaves 0 2 3, then
  // gives 0 2 3 1.
  order_.erase(order_.begin() + from);
  order_.insert(order_.begin() + std::min(static_cast<size_t>(to), order_.size()), column);
  return S_OK;
}

HRESULT ColumnLayout::GetWidth(int v, int32_t defaultWidth, int* width) const {
  if (v < 0 || static_cast<size_t>(v) >= widths_.size()) {
    *width = defaultWidth;
    return E_FAIL;
  }
  int d = MapViewColumn(v);
  if (d < 0 || static_cast<size_t>(d) >= widths_.size()) {
    *width = defaultWidth;
    return E_FAIL;
  }
  *width = widths_[static_cast<size_t>(d)] - kStoredWidthExtra;
  return S_OK;
}

HRESULT ColumnLayout::SetWidth(int v, int width, int32_t defaultWidth) {
  // This has to come before the range check, which measures against the width list and would
  // refuse every column while that list is empty.
  StoreShownDefaultWidths(defaultWidth);
  if (v < 0 || static_cast<size_t>(v) >= widths_.size()) return E_FAIL;
  int d = MapViewColumn(v);
  if (d < 0 || static_cast<size_t>(d) >= widths_.size()) return E_FAIL;
  widths_[static_cast<size_t>(d)] = width + kStoredWidthExtra;
  return S_OK;
}

void ColumnLayout::StoreShownDefaultWidths(int32_t defaultWidth) {
  if (widths_.empty()) widths_.assign(order_.size(), defaultWidth + kStoredWidthExtra);
}

int ColumnLayout::MapViewColumn(int v) const {
  if (v >= 0 && static_cast<size_t>(v) < order_.size()) return static_cast<int>(order_[static_cast<size_t>(v)]);
  return v;
}

int ColumnLayout::FindViewColumn(int d) const {
  auto found = std::find(order_.begin(), order_.end(), static_cast<uint32_t>(d));
  return d >= 0 && found != order_.end() ? static_cast<int>(found - order_.begin()) : -1;
}

HRESULT ColumnLayout::Load(MVN::IBinInStream& in) {
  int32_t version = 0;
  if (in.ReadInt32(&version) != S_OK) return E_FAIL;
  // The unsigned comparison also turns away negative versions: -1 becomes 4294967295, which is
  // above 2. The throw comes before the lists are cleared, so the present layout survives it.
  if (static_cast<uint32_t>(version) > static_cast<uint32_t>(kVersion)) throw XMVN(kVersionTooNew);
  order_.clear();
  widths_.clear();
  int32_t count = 0;
  if (in.ReadInt32(&count) != S_OK || count < 0 || count > kMaxColumns) return E_FAIL;
  for (int32_t i = 0; i < count; ++i) {
    int32_t column = 0;
    if (in.ReadInt32(&column) != S_OK) return E_FAIL;
    order_.push_back(static_cast<uint32_t>(column));
  }
  if (version > 1) {
    for (int32_t i = 0; i < count; ++i) {
      int32_t width = 0;
      if (in.ReadInt32(&width) != S_OK) return E_FAIL;
      widths_.push_back(width);
    }
  }
  int32_t marker = 0;
  if (in.ReadInt32(&marker) != S_OK) return E_FAIL;
  return marker == kEndMarker ? S_OK : E_FAIL;
}

HRESULT ColumnLayout::Save(MVN::IBinOutStream& out, int32_t defaultWidth) const {
  out.WriteInt32(kVersion);
  out.WriteInt32(static_cast<int32_t>(order_.size()));
  for (uint32_t d : order_) out.WriteInt32(static_cast<int32_t>(d));
  // Widths go out in data column order, not in the order shown.
  for (size_t d = 0; d < order_.size(); ++d)
    out.WriteInt32(d < widths_.size() ? widths_[d] : defaultWidth + kStoredWidthExtra);
  out.WriteInt32(kEndMarker);
  return S_OK;
}

}  // namespace TVF
