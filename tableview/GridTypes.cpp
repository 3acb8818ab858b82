/*
 * Compares, tests and grows half-open cell ranges; the tests on a range start from IsValid, so an
 * unset, empty or reversed one contains nothing.
 */
#include "tableview/GridTypes.h"

namespace TVF_Grid {

bool operator==(const GridPosition& a, const GridPosition& b) {
  // Two unset positions are equal whatever their fields hold, so untouched ranges compare equal.
  if (!a.IsSet() || !b.IsSet()) return !a.IsSet() && !b.IsSet();
  return a.index == b.index;
}

bool CellRange::IsValid() const {
  return firstRow.IsSet() && endRow.IsSet() && firstColumn.IsSet() && endColumn.IsSet() &&
         endRow.index > firstRow.index && endColumn.index > firstColumn.index;
}

bool CellRange::IsSingleCell() const {
  return IsValid() && endRow.index - firstRow.index == 1 && endColumn.index - firstColumn.index == 1;
}

bool CellRange::Contains(const CellAddress& cell) const {
  return IsValid() && firstRow.index <= cell.row.index && cell.row.index < endRow.index &&
         firstColumn.index <= cell.column.index && cell.column.index < endColumn.index;
}

namespace {

// Index 6 turns [2, 4) into [2, 7) and an unset pair into [6, 7); an index already inside changes
// nothing.
void IncludeIndex(GridPosition& first, GridPosition& end, const GridPosition& at) {
  if (!first.IsSet() || first.index > at.index) first = at;
  if (!end.IsSet() || at.index + 1 > end.index) end = {at.index + 1, at.origin};
}

}  // namespace

// Grows both axes, so the result is a bounding rectangle that can also take in cells nobody
// included.
void CellRange::Include(const CellAddress& cell) {
  IncludeIndex(firstRow, endRow, cell.row);
  IncludeIndex(firstColumn, endColumn, cell.column);
}

bool operator==(const CellRange& a, const CellRange& b) {
  return a.firstRow == b.firstRow && a.endRow == b.endRow && a.firstColumn == b.firstColumn &&
         a.endColumn == b.endColumn;
}

CellAddress MakeCellAddress(int32_t dataRow, int32_t dataColumn, int32_t rowOrigin, int32_t columnOrigin) {
  return {{dataRow + rowOrigin, rowOrigin}, {dataColumn + columnOrigin, columnOrigin}};
}

}  // namespace TVF_Grid
