/*
 * Moves a uniform-height cursor by shifting row index and pixel band together, without checking
 * the end row.
 */
#include "tableview/RowCursor.h"

namespace TVF_Grid {

int32_t UniformRowPosCursor::Next() {
  top = bottom;
  bottom += rowHeight;
  ++row.index;
  return top;
}

int32_t UniformRowPosCursor::Skip(int32_t n) {
  int32_t pixels = rowHeight * n;
  top += pixels;
  bottom += pixels;
  row.index += n;
  return pixels;
}

}  // namespace TVF_Grid
