/*
 * Lays out grid columns from left to right and answers questions about the shown ones. Positions
 * are derived from order, width and the hidden flag, so the functions here that change any of
 * these call LayoutColumns before returning. Each shown column takes its width plus one pixel, and
 * hidden ones take no room.
 */
#include "controls/auxgrid/Column.h"

#include <algorithm>

namespace AuxGrid {

void LayoutColumns(Columns& columns) {
  // Starts at -1 so that the first shown column begins at 0. Widths 50 and 30 give lefts 0 and 51
  // and ends 50 and 80 plus 1, that is 81.
  int end = -1;  // the right end of the shown column before
  for (Column& column : columns) {
    if (column.hidden) {
      column.left = std::max(end, 0);
      continue;
    }
    column.left = end + 1;
    end = column.left + column.width;
  }
}

// An x inside no shown column gives the last shown one; -1 means that none is shown.
int ColumnAt(const Columns& columns, int x) {
  int last = -1;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const Column& column = columns[static_cast<size_t>(i)];
    if (column.hidden) continue;
    if (x >= column.left && x <= column.Right()) return i;
    last = i;
  }
  return last;
}

int ShownColumnsWidth(const Columns& columns) {
  int width = 0;
  for (const Column& column : columns)
    if (!column.hidden) width += column.width + 1;
  return width;
}

int ColumnsThatFit(const Columns& columns, int firstShown, int width) {
  int count = 0;
  int used = 0;
  for (int i = std::max(firstShown, 0); i < static_cast<int>(columns.size()); ++i) {
    const Column& column = columns[static_cast<size_t>(i)];
    if (column.hidden) continue;
    used += column.width + 1;
    // Stops at the first column that does not fit whole: widths 50 and 30 need 82, so a width of
    // 81 gives 1.
    if (used > width) break;
    ++count;
  }
  return count;
}

bool SetColumnHidden(Columns& columns, int id, bool hidden) {
  for (Column& column : columns) {
    if (column.id != id) continue;
    if (column.hidden == hidden) return false;
    column.hidden = hidden;
    // Showing a column again drops any width it was dragged to.
    if (!hidden) column.width = column.defaultWidth;
    LayoutColumns(columns);
    return true;
  }
  return false;
}

// Moves the right edge of a shown column to x and returns the index of the last column changed, or
// -1 if none was.
int DragColumnEdge(Columns& columns, int index, int x) {
  if (index < 0 || index >= static_cast<int>(columns.size()) || columns[static_cast<size_t>(index)].hidden) return -1;
  const int edge = columns[static_cast<size_t>(index)].Right();
  x = std::max(x, 0);
  int changed = -1;
  if (x > edge) {
    // The nearest stretchable column at or left of the edge takes the whole growth; those after it
    // shift along.
    for (int i = index; i >= 0 && changed < 0; --i) {
      Column& column = columns[static_cast<size_t>(i)];
      if (column.hidden || !column.stretchable) continue;
      column.width += x - edge;
      changed = i;
    }
  } else {
    int shrink = edge - x;
    // Shrinking spreads leftwards, no column going below its default width. To lose 30, a column
    // of 60 with default 50 gives 10 and the next stretchable one gives up to 20; what cannot be
    // taken is dropped.
    for (int i = index; i >= 0 && shrink > 0; --i) {
      Column& column = columns[static_cast<size_t>(i)];
      if (column.hidden || !column.stretchable || column.width <= column.defaultWidth) continue;
      const int step = std::min(column.width - column.defaultWidth, shrink);
      column.width -= step;
      shrink -= step;
      changed = i;
    }
  }
  if (changed >= 0) LayoutColumns(columns);
  return changed;
}

bool MoveColumn(Columns& columns, int from, int to) {
  const int count = static_cast<int>(columns.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
  Column moved = columns[static_cast<size_t>(from)];
  columns.erase(columns.begin() + from);
  // The target index counts after the removal: moving A from 0 to 2 in A, B, C gives B, C, A.
  columns.insert(columns.begin() + to, moved);
  LayoutColumns(columns);
  return true;
}

// The column at index itself is not tested, so -1 with step 1 finds the first shown column. The
// step must not be 0.
int NextShownColumn(const Columns& columns, int index, int step) {
  for (int i = index + step; i >= 0 && i < static_cast<int>(columns.size()); i += step)
    if (!columns[static_cast<size_t>(i)].hidden) return i;
  return -1;
}

}  // namespace AuxGrid
