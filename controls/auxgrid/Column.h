#pragma once
// AuxGrid::Column: one column of the auxiliary grid, and the column geometry the cell pane
// and the title bar share. Columns lie side by side in pane coordinates, a one-pixel grid line
// between neighbours: left(i) = left(i - 1) + width(i - 1) + 1 over the shown columns; a
// hidden column counts no width and sits at the right end of the column before it.
#include <vector>

#include "foundation/String.h"

namespace AuxGrid {

struct Column {
  MVN::String title;
  int id = 0;             // the column id the grid control's operations get
  int left = 0;           // x of the left edge in pane coordinates
  int width = 0;          // pixels
  int defaultWidth = 0;   // what the column takes when it is shown again or stretched back
  bool isProtected = false;
  bool stretchable = true;
  bool hidden = false;
  bool sortable = true;
  bool ascending = true;  // the current sort direction
  bool protectable = false;
  int sizeState = 0;      // 3 once its right edge was double-clicked

  int ShownWidth() const { return hidden ? 0 : width; }
  int Right() const { return left + ShownWidth(); }
};

using Columns = std::vector<Column>;

// Sets the left edge of every column.
void LayoutColumns(Columns& columns);
// The first shown column whose span left ... left + width holds x; the last shown one when
// none does; -1 when no column is shown.
int ColumnAt(const Columns& columns, int x);
// The sum of width + 1 over the shown columns.
int ShownColumnsWidth(const Columns& columns);
// How many shown columns, from the first shown one on, fit within width.
int ColumnsThatFit(const Columns& columns, int firstShown, int width);
// Hides or shows the column with the id (a shown one takes its default width) and lays the
// columns out again; false when there is no such column or nothing changes.
bool SetColumnHidden(Columns& columns, int id, bool hidden);
// Drags the right edge of column index to x (pane coordinates, never below 0), live: moving
// right, the nearest shown stretchable column at or left of the edge grows to reach it;
// moving left, the shown stretchable columns shrink to their default widths one after
// another, leftwards, until the edge is reached. The columns to the right follow. Answers
// the index of the leftmost column whose width changed, -1 when none did.
int DragColumnEdge(Columns& columns, int index, int x);
// Moves the column at from to the place of the column at to; the columns are laid out again.
bool MoveColumn(Columns& columns, int from, int to);
// The index of the shown column after (step 1) or before (step -1) index, -1 when none.
int NextShownColumn(const Columns& columns, int index, int step);

}  // namespace AuxGrid
