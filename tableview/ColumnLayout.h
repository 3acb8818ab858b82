#pragma once
// The user's column layout of a table view: the data column shown at each view position and
// the stored width of each data column (the shown width + kStoredWidthExtra), with the block
// the document saves. Column 0, the row labels, stays in place.
//
// Block: int32 LE version 2, n, order[n], widths[n], end marker 1337 (12 + 8n bytes). Blocks
// of versions 0 and 1 carry no widths: their order comes with an empty width list, and every
// column shows at the default width until the user sizes one.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/BinStream.h"

namespace TVF {

class ColumnLayout {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int32_t kEndMarker = 1337;
  static constexpr int32_t kMaxColumns = 4096;     // a larger count in a block is corrupt
  static constexpr int32_t kStoredWidthExtra = 10;  // pixels between stored and shown widths
  static constexpr int32_t kDefaultWidth = 100;     // pixels, as stored
  static constexpr HRESULT kVersionTooNew = static_cast<HRESULT>(0xA0048205);

  const std::vector<uint32_t>& Order() const { return order_; }
  const std::vector<int32_t>& Widths() const { return widths_; }

  // Columns 0 .. count - 1 in their own order, each at the default width.
  void Rebuild(uint32_t count, int32_t defaultWidth);
  // Whether the layout can show count columns: an order that is a permutation of 0 .. count - 1,
  // with a width for each or none (an older block's, every column at the default width).
  bool Fits(uint32_t count) const;
  // The table now has count columns: new ones are appended at the default width; fewer, or a
  // layout that does not fit, start afresh.
  void Grow(uint32_t count, int32_t defaultWidth);

  // Moves the column at view position from to view position to (counted without it; a target
  // beyond the end goes last). E_FAIL for a source beyond the order and for column 0 or a
  // negative position on either side.
  HRESULT Move(int from, int to);
  // The shown width of view column v; E_FAIL with the default width beyond the width list.
  HRESULT GetWidth(int v, int32_t defaultWidth, int* width) const;
  // Stores the shown width of view column v. A layout without widths first gives every column
  // what it shows, the default width.
  HRESULT SetWidth(int v, int width, int32_t defaultWidth);

  // The data column at view column v (v itself beyond the order).
  int MapViewColumn(int v) const;
  // The view column showing data column d; -1 when none does.
  int FindViewColumn(int d) const;

  // Reads a block. Throws XMVN kVersionTooNew for a version above 2 with the lists unchanged;
  // E_FAIL at the first failed read (keeping what was read), for a count outside
  // 0 .. kMaxColumns (both lists emptied) and for a wrong end marker.
  HRESULT Load(MVN::IBinInStream& in);
  // Writes a version-2 block; a data column without a stored width is written at the width it
  // shows, the default width.
  HRESULT Save(MVN::IBinOutStream& out, int32_t defaultWidth) const;

 private:
  // A layout without widths (an older block's) gives each of its columns the stored form of
  // the default width it shows, before a width is stored or a column added.
  void StoreShownDefaultWidths(int32_t defaultWidth);

  std::vector<uint32_t> order_;
  std::vector<int32_t> widths_;
};

}  // namespace TVF
