/*
 * Turns presses, drags and releases on cells into one half-open rectangle and tells the action
 * handler about it. Click stores the pressed cell that Drag needs and Release forgets, so the
 * calls must come in that order. Click itself reports a changed range only when it is a single
 * cell; a wider one is reported by Drag or at Release. Set and Clear report through the same
 * NotifyChanged.
 */
#include "tableview/GridSelection.h"

#include <vector>

#include "tableview/GridControl.h"
#include "tableview/GridPane.h"

namespace TVF_Grid {

namespace {

// Stretches [first, end) to hold the anchor's index when the pressed index lies beyond it.
void StretchToAnchor(GridPosition& first, GridPosition& end, const GridPosition& pressed, const GridPosition& anchor) {
  // Pressed 5 with anchor 2 turns [5, 6) into [2, 6); pressed 2 with anchor 5 turns [2, 3) into
  // [2, 6).
  if (pressed.index > anchor.index) first = anchor;
  if (pressed.index < anchor.index) end = {anchor.index + 1, anchor.origin};
}

// Stretches [first, end) of a restored range to hold the pressed index.
void StretchToPressed(GridPosition& first, GridPosition& end, const GridPosition& pressed) {
  if (pressed.index < first.index) first = pressed;
  if (pressed.index >= end.index) end = {pressed.index + 1, pressed.origin};
}

bool AnyUnset(const CellAddress& cell) { return !cell.row.IsSet() || !cell.column.IsSet(); }

GridPosition After(const GridPosition& position) { return {position.index + 1, position.origin}; }

// From the first data index on, then stretched to hold the last index (as including a cell).
void FromFirstToLast(GridPosition& first, GridPosition& end, int32_t origin, int32_t last) {
  first = {origin, origin};
  // Without data the last index lies before the origin: origin 1 and last 0 give [0, 1), so the
  // range is still not empty.
  if (first.index > last) first = {last, origin};
  end = {last + 1, origin};
}

}  // namespace

void GridSelection::SelectWholeLine(const CellAddress& cell, unsigned modifiers, const CellRange& old,
                                    const Axis& pressed, const Axis& spanned, int32_t spannedOrigin,
                                    int32_t spannedLast) {
  FromFirstToLast(range_.*spanned.first, range_.*spanned.end, spannedOrigin, spannedLast);
  range_.*pressed.first = cell.*pressed.of;
  range_.*pressed.end = After(cell.*pressed.of);
  // Shift wins over Control and returns before the anchor is moved, so repeated Shift clicks
  // extend from the same cell.
  if (modifiers & kModExtend) {
    if (AnyUnset(anchor_)) anchor_ = cell;
    StretchToAnchor(range_.*pressed.first, range_.*pressed.end, cell.*pressed.of, anchor_.*pressed.of);
    return;
  }
  anchor_ = cell;
  // Only the pressed axis is stretched: with old rows [2, 4) and column 3, Control on row label 6
  // gives rows [2, 7) and still column 3.
  if ((modifiers & kModAdd) && old.IsValid()) {
    range_ = old;
    StretchToPressed(range_.*pressed.first, range_.*pressed.end, cell.*pressed.of);
  }
}

void GridSelection::SelectCell(const CellAddress& cell, unsigned modifiers, const CellRange& old) {
  range_ = {cell.row, After(cell.row), cell.column, After(cell.column)};
  if (modifiers & kModExtend) {
    if (AnyUnset(anchor_)) anchor_ = cell;
    StretchToAnchor(range_.firstRow, range_.endRow, cell.row, anchor_.row);
    range_.Include(anchor_);
    return;
  }
  anchor_ = cell;
  if ((modifiers & kModAdd) && old.IsValid()) {
    range_ = old;
    StretchToPressed(range_.firstRow, range_.endRow, cell.row);
    range_.Include(cell);
  }
}

bool GridSelection::Click(const CellAddress& cell, unsigned modifiers) {
  current_ = cell;
  userChange_ = true;
  const CellRange old = range_;
  // The title row is tested first, so the corner cell counts as a title; in row-select mode a
  // title press leaves the range alone.
  if (cell.row.InHeader()) {
    if (!rowSelectMode_) SelectWholeLine(cell, modifiers, old, kColumnAxis, kRowAxis, owner_.RowOrigin(), owner_.LastRowIndex());
  } else if (cell.column.InHeader() || rowSelectMode_) {
    SelectWholeLine(cell, modifiers, old, kRowAxis, kColumnAxis, owner_.ColumnOrigin(), owner_.LastColumnIndex());
  } else {
    SelectCell(cell, modifiers, old);
  }
  bool changed = range_ != old;
  if (changed && range_.IsSingleCell()) NotifyChanged();
  return changed;
}

bool GridSelection::Drag(const CellAddress& cell, unsigned modifiers) {
  if (!current_.row.IsSet() || !current_.column.IsSet()) return false;
  if (modifiers & kModRightOrRestart) return Click(cell, modifiers);
  const CellAddress& pressed = current_;
  const CellRange old = range_;
  // Moves the side of the range that the mouse is on: with 5 pressed, index 8 sets the end to 9
  // and index 3 sets the first to 3. On the pressed index itself both sides snap back to that one
  // index.
  auto follow = [](GridPosition& first, GridPosition& end, const GridPosition& at, const GridPosition& pressedAt) {
    if (at.index >= pressedAt.index) end = After(at);
    if (at.index <= pressedAt.index) first = at;
  };
  // Outside row-select mode a drag along the titles moves columns only, and one along the row
  // labels rows only, so the axis that the press filled stays full.
  bool rows = rowSelectMode_ || cell.column.InHeader() || !cell.row.InHeader();
  bool columns = !rowSelectMode_ && !cell.column.InHeader();
  if (rows) follow(range_.firstRow, range_.endRow, cell.row, pressed.row);
  if (columns) follow(range_.firstColumn, range_.endColumn, cell.column, pressed.column);
  bool changed = range_ != old;
  if (changed) NotifyChanged();
  return changed;
}

// Needs a non-null action handler, which Release checks. The right button wins over a double
// click.
void GridSelection::ReportClick(const CellAddress& cell, unsigned modifiers) {
  unsigned kind = (modifiers & kModRightOrRestart) ? kClickRight : (modifiers & kModDoubleClick) ? kClickDouble : kClickPlain;
  owner_.ActionHandler()->HeaderDoubleClick(owner_.ActionIdFlags() | kind, cell.row.index, cell.column.index);
}

bool GridSelection::Release(const CellAddress& cell, unsigned modifiers) {
  if (owner_.ActionHandler()) {
    if (range_.IsValid()) {
      if (range_.IsSingleCell())
        ReportClick(cell, modifiers);
      else
        NotifyChanged();
    }
    if (cell.row.InHeader()) ReportClick(cell, modifiers);
  }
  current_ = CellAddress{};
  return false;
}

bool GridSelection::Set(const CellRange& range) {
  CellRange wanted = range;
  // The columns are widened before the comparison below, so asking again for the same rows is not
  // reported as a change.
  if (rowSelectMode_) {
    const int32_t co = owner_.ColumnOrigin();
    wanted.firstColumn = {co, co};
    wanted.endColumn = {owner_.Pane().ColumnCount() + co, co};
  }
  if (wanted == range_) return false;
  range_ = wanted;
  NotifyChanged();
  if (range_.IsSingleCell()) anchor_ = {range_.firstRow, range_.firstColumn};
  return true;
}

void GridSelection::Clear() {
  current_ = CellAddress{};
  anchor_ = CellAddress{};
  if (range_.IsValid()) {
    range_ = CellRange{};
    NotifyChanged();
  }
}

// Sends one span per selected column, in grid indices that still count the header cells and with
// an exclusive end row; an invalid range sends a single zero span. The lowest flag bit marks a
// change that follows a Click, and userChange_ is reset at the end so that a later Set does not
// carry it.
void GridSelection::NotifyChanged() {
  owner_.Pane().DiscardEdit();
  owner_.InvalidateAll();
  // Without a handler (a selection set before the grid is attached) there is no one to tell.
  if (ITableUserActionHandler* handler = owner_.ActionHandler()) {
    std::vector<ColumnSpan> spans;
    ULONG flags = owner_.ActionIdFlags();
    if (range_.IsValid()) {
      for (int32_t column = range_.firstColumn.index; column < range_.endColumn.index; ++column)
        spans.push_back({column, range_.firstRow.index, range_.endRow.index});
      if (userChange_) flags |= 1;
    } else {
      spans.push_back({0, 0, 0});
    }
    handler->SelectionChanged(flags, spans.data(), static_cast<ULONG>(spans.size()));
  }
  userChange_ = false;
}

}  // namespace TVF_Grid
