#pragma once
// Cell addressing of the grids. A position is {index, origin}: the origin counts the header
// cells in front of the data (1 for the title row, 1 for the row-label column), so the data
// index is index - origin and index < origin addresses the header. Ranges are half-open.
#include <cstdint>

namespace TVF_Grid {

struct GridPosition {
  int32_t index = -1;
  int32_t origin = -1;

  bool IsSet() const { return index >= 0 && origin >= 0; }
  int32_t DataIndex() const { return index - origin; }
  bool InHeader() const { return origin < 0 || index < origin; }
};

// Both unset, or both set with equal indices (origins are not compared).
bool operator==(const GridPosition& a, const GridPosition& b);
inline bool operator!=(const GridPosition& a, const GridPosition& b) { return !(a == b); }

struct CellAddress {
  GridPosition row;
  GridPosition column;
};

struct CellRange {
  GridPosition firstRow;
  GridPosition endRow;
  GridPosition firstColumn;
  GridPosition endColumn;

  bool IsValid() const;
  bool IsSingleCell() const;
  bool Contains(const CellAddress& cell) const;
  // Stretches the range so that it holds the cell (an unset start or end takes the cell).
  void Include(const CellAddress& cell);
};

bool operator==(const CellRange& a, const CellRange& b);
inline bool operator!=(const CellRange& a, const CellRange& b) { return !(a == b); }

// The cell at data row and data column.
CellAddress MakeCellAddress(int32_t dataRow, int32_t dataColumn, int32_t rowOrigin = 1, int32_t columnOrigin = 1);

}  // namespace TVF_Grid
