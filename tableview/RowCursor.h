#pragma once
// Row cursors: walk the rows a pane or a printed page paints, one pixel band per row.
#include <cstdint>

#include "tableview/GridTypes.h"

namespace TVF_Grid {

// The current row and its pixel band [top, bottom), which every painter reads.
class RowPosCursor {
 public:
  RowPosCursor(int32_t top, int32_t bottom, const GridPosition& row) : top(top), bottom(bottom), row(row) {}
  virtual ~RowPosCursor() = default;
  virtual int32_t Next() = 0;           // to the next row; its top
  virtual int32_t Skip(int32_t n) = 0;  // n rows on (back when negative); the pixels moved
  virtual bool HasRow() const = 0;

  int32_t top;
  int32_t bottom;
  GridPosition row;
};

// Rows of one height, up to (not including) the end row.
class UniformRowPosCursor : public RowPosCursor {
 public:
  UniformRowPosCursor(int32_t top, int32_t rowHeight, const GridPosition& row, const GridPosition& endRow)
      : RowPosCursor(top, top + rowHeight, row), endRow(endRow), rowHeight(rowHeight) {}

  int32_t Next() override;
  int32_t Skip(int32_t n) override;
  bool HasRow() const override { return row.index < endRow.index; }

  GridPosition endRow;
  int32_t rowHeight;
};

}  // namespace TVF_Grid
