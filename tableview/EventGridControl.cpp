/*
 * Turns what happens in the grid into events for its observers and calls to its action handler,
 * and turns keys into selection moves, scrolling, clearing and editing. A key message enters at
 * PreTranslateKey, goes through OnKeyDown, which deals with empty grids and an open editor first,
 * and ends in MoveByKey if it navigates. Cell edits and actions reach the handler only while there
 * is one and the grid has data columns. Row and column indexes here include the grid's origins,
 * and the end of a range is exclusive.
 */
#include "tableview/EventGridControl.h"

#include <algorithm>

#include "platform/owl/InputState.h"
#include "tableview/GridEvents.h"
#include "tableview/GridPane.h"

namespace TVF_Grid {

HRESULT STDMETHODCALLTYPE EventGridControl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both accepted interfaces are answered with the same pointer, and the caller receives a
  // reference it must release.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ZEF::ISubject))) return E_NOINTERFACE;
  *out = static_cast<ZEF::ISubject*>(this);
  AddRef();
  return S_OK;
}

// Events and reports ---------------------------------------------------------------------------

void EventGridControl::OnLeftColumnChanged(const GridPosition& column) {
  if (leftColumnSent_ == column) return;
  // The column is recorded before anything else runs, so a nested report of the same column
  // returns at once. It is recorded even without data columns, in which case no event follows
  // later for that same position.
  leftColumnSent_ = column;
  UpdateScrollBars(true);
  if (!HasDataColumns()) return;
  const LeftColumnEvent data{column.index};
  Notify(kEventLeftColumnChanged, &data);
}

void EventGridControl::OnColumnResized(const GridPosition& column, int32_t width) {
  UpdateScrollBars(true);
  const ColumnResizedEvent data{column.index, width};
  Notify(kEventColumnResized, &data);
}

void EventGridControl::OnColumnMoved(const GridPosition& from, const GridPosition& to) {
  if (!HasDataColumns()) return;
  const ColumnMovedEvent data{from.index, to.index};
  Notify(kEventColumnMoved, &data);
}

void EventGridControl::OnBackgroundClicked() { Notify(kEventBackgroundClicked, nullptr); }

void EventGridControl::OnCellEdited(const CellAddress& cell, const MVN::String& text) {
  if (ActionHandler() && HasDataColumns())
    ActionHandler()->CellEdited(ActionIdFlags(), cell.row.index, cell.column.index, text.Interface());
}

HRESULT EventGridControl::RequestCellAction(ULONG kind, const CellAddress& cell, ULONG value) {
  // S_FALSE tells the caller that no handler was asked; any other route returns the handler's own
  // answer.
  if (!ActionHandler() || !HasDataColumns()) return S_FALSE;
  return ActionHandler()->CellAction(ActionIdFlags(), kind, cell.row.index, cell.column.index, value);
}

// The handler is offered the clearing first. Any answer but S_OK, S_FALSE included, falls back to
// reporting an edit with an empty text.
void EventGridControl::ClearCell(ULONG edgeFlags, const CellAddress& cell) {
  if (!ActionHandler() || !HasDataColumns()) return;
  // The first argument carries the edge flags, not the grid's id.
  if (ActionHandler()->CellAction(edgeFlags, kActionClearCell, cell.row.index, cell.column.index, 0) != S_OK)
    OnCellEdited(cell, MVN::String());
}

// Keyboard ----------------------------------------------------------------------------------

bool EventGridControl::PreTranslateKey(MSG& message) {
  bool handled = false;
  if (message.message == WM_KEYDOWN)
    handled = OnKeyDown(static_cast<UINT>(message.wParam), LOWORD(message.lParam), HIWORD(message.lParam));
  else if (message.message == WM_KEYUP)
    handled = OnKeyUp(static_cast<UINT>(message.wParam));
  // A key the grid has used must stop here, or the parent dialog would act on it too, for instance
  // by moving the focus on Tab.
  if (handled) return true;
  HWND parent = GetParentH();
  return parent && ::IsDialogMessageW(parent, &message);
}

bool EventGridControl::OnKeyUp(UINT) { return false; }

void EventGridControl::ClearRange(const CellRange& range) {
  if (!range.IsValid()) return;
  const bool single = range.IsSingleCell();
  // Cells are visited row by row, and the flags mark where the run starts and ends: a 2 by 2 range
  // sends first, inner, inner, last, while a lone cell sends only the single flag.
  for (int32_t row = range.firstRow.index; row < range.endRow.index; ++row) {
    for (int32_t column = range.firstColumn.index; column < range.endColumn.index; ++column) {
      ULONG edge = kClearInner;
      if (single)
        edge = kClearSingle;
      else if (row == range.firstRow.index && column == range.firstColumn.index)
        edge = kClearFirst;
      else if (row == range.endRow.index - 1 && column == range.endColumn.index - 1)
        edge = kClearLast;
      ClearCell(edge, {{row, range.firstRow.origin}, {column, range.firstColumn.origin}});
    }
  }
}

// Handles a key in a fixed order: an empty grid, then an open editor, then the selection. True
// means the key is used up; false lets PreTranslateKey offer it to the parent dialog.
bool EventGridControl::OnKeyDown(UINT key, UINT, UINT) {
  GridPane& pane = Pane();
  GridSelection* selection = Selection();
  const bool noColumns = pane.ColumnCount() == 0;
  const bool noRows = pane.RowCount() == 0;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      // Reporting the key as handled keeps it from the parent dialog, so an arrow, or Tab in the
      // case below, does not leave an empty grid.
      if (noColumns) return true;
      break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
    case VK_DOWN:
    case VK_END:
    case VK_NEXT:
    case VK_TAB:
      if (noRows) return true;
      break;
    default:
      break;
  }
  const bool shift = OWL::Input().IsKeyDown(VK_SHIFT);
  if (pane.IsEditing()) {
    // While a cell is being edited, only the keys that can end the edit are passed to the editor
    // from here; the others go on as unhandled messages.
    if (key != VK_ESCAPE && key != VK_TAB && key != VK_RETURN) return false;
    pane.ForwardKeyToEditor(key);
    return true;
  }
  if (!selection) return false;
  const CellRange& range = selection->Range();
  // The key is swapped before the switch so that MoveByKey sees a plain Down, including its Shift
  // behaviour.
  if (key == VK_TAB && range.IsSingleCell() && (GetCellFlags({range.firstRow, range.firstColumn}) & kCellTabMovesDown))
    key = VK_DOWN;
  switch (key) {
    case VK_ESCAPE:
      selection->Clear();
      return true;
    case VK_BACK:
    case VK_DELETE:
      ClearRange(range);
      return true;
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
      return MoveByKey(key, shift);
    default:
      break;
  }
  // A key that no case above took starts editing in a single editable cell. The result stays
  // false, so the key message itself travels on after the editor has been asked to open.
  if (range.IsSingleCell() && (GetCellFlags({range.firstRow, range.firstColumn}) & kCellEditable))
    pane.BeginEdit(range.firstRow.DataIndex(), range.firstColumn.DataIndex(), key);
  return false;
}

// Moves or extends the selection, then scrolls if needed to show the edge that moved. Without a
// valid selection the arrows, Tab and Return scroll by one step instead. Home, End and the page
// keys change the selection only with Shift and otherwise just scroll. The pane counts rows from
// 0, so the origin is added to its numbers before they are used as positions.
bool EventGridControl::MoveByKey(UINT key, bool shift) {
  GridSelection& selection = *Selection();
  const GridPane& pane = Pane();
  const int32_t ro = RowOrigin();
  const int32_t co = ColumnOrigin();
  const int32_t lastRow = LastRowIndex();
  const int32_t lastColumn = LastColumnIndex();
  const bool valid = selection.IsValid();
  CellRange r = selection.Range();
  const bool rowMode = selection.RowSelectMode();
  // Without Shift the keys move a single cell from the anchor (or the range's first cell).
  CellAddress anchor = selection.Anchor();
  if (!anchor.row.IsSet() || !anchor.column.IsSet()) anchor = {r.firstRow, r.firstColumn};
  auto single = [](int32_t row, int32_t rowOrigin, int32_t column, int32_t columnOrigin) {
    return CellRange{{row, rowOrigin}, {row + 1, rowOrigin}, {column, columnOrigin}, {column + 1, columnOrigin}};
  };
  const RowSpan visible = pane.GetVisibleRows();

  switch (key) {
    case VK_HOME:
      // Only the first row changes, so the range grows up to the top and keeps its lower edge and
      // its columns.
      if (valid && shift) {
        r.firstRow = {ro, ro};
        selection.Set(r);
      }
      ScrollToRow({ro, ro});
      return true;
    case VK_END: {
      // This is one past the last row, which is what the exclusive end of a range needs.
      const GridPosition end{pane.RowCount() + ro, ro};
      if (valid && shift) {
        r.endRow = end;
        selection.Set(r);
      }
      ScrollToRow(end);
      return true;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      // A page is the number of visible rows. With origin 1 and pane rows 20 to 30 visible (30
      // excluded), Page Up aims at 21 - 10 = 11 and Page Down at 31, the first row below. The
      // targets stop at the first and last row.
      const int32_t target = key == VK_PRIOR ? std::max((visible.first + ro) - (visible.end - visible.first), ro)
                                             : std::min(visible.end + ro, lastRow);
      if (valid && shift) {
        r.Include({{target, ro}, r.firstColumn});
        selection.Set(r);
      }
      ScrollToRow({target, ro});
      return true;
    }
    case VK_LEFT: {
      if (!valid) {
        ScrollColumns(-1);
        return true;
      }
      if (!shift) {
        r = single(anchor.row.index, anchor.row.origin, std::max(anchor.column.index - 1, co), co);
      } else if (r.firstColumn.index > co) {
        // Shift+Left adds a column at the left edge wherever the anchor lies; it does not shrink a
        // range that was extended to the right.
        r.Include({r.firstRow, {r.firstColumn.index - 1, co}});
      }
      selection.Set(r);
      // The column is read back from the selection, so the scrolling follows the range Set has
      // stored rather than the one asked for.
      const GridPosition first = selection.Range().firstColumn;
      if (!IsColumnVisible(first)) ScrollToColumn(first);
      return true;
    }
    case VK_RIGHT:
    case VK_TAB: {
      if (!valid) {
        ScrollColumns(+1);
        return true;
      }
      GridPosition shown;
      if (!shift) {
        r = single(anchor.row.index, anchor.row.origin, std::min(anchor.column.index + 1, lastColumn), co);
        shown = r.firstColumn;
      } else {
        // The exclusive end is itself the next column to take in. With columns 2 and 3 selected
        // the end is 4; including column 4 moves the end to 5, and the column to show is 5 - 1 =
        // 4.
        if (r.endColumn.index <= lastColumn) r.Include({{r.endRow.index - 1, ro}, r.endColumn});
        shown = {r.endColumn.index - 1, co};
      }
      selection.Set(r);
      if (!IsColumnVisible(shown)) ScrollToColumn(shown);
      return true;
    }
    case VK_UP: {
      if (!valid) {
        ScrollRows(-1);
        return true;
      }
      if (!shift) {
        // In row mode the step starts from the range's first row and the column span is kept, so a
        // whole row moves; otherwise a single cell moves from the anchor.
        const int32_t from = rowMode ? r.firstRow.index : anchor.row.index;
        const int32_t row = std::max(from - 1, ro);
        r = rowMode ? CellRange{{row, ro}, {row + 1, ro}, r.firstColumn, r.endColumn}
                    : single(row, ro, anchor.column.index, anchor.column.origin);
      } else if (r.firstRow.index > ro) {
        r.Include({{r.firstRow.index - 1, ro}, r.firstColumn});
      }
      selection.Set(r);
      const GridPosition row = selection.Range().firstRow;
      if (!IsRowVisible(row)) ScrollToRow(row);
      return true;
    }
    case VK_DOWN:
    case VK_RETURN: {
      if (!valid) {
        ScrollRows(+1);
        return true;
      }
      GridPosition shown;
      if (!shift) {
        const int32_t from = rowMode ? r.firstRow.index : anchor.row.index;
        // On the last row the target stays where it is, so Return or Down there collapses a larger
        // selection to that row's cell, or to the row itself in row mode.
        const int32_t row = std::min(from + 1, lastRow);
        r = rowMode ? CellRange{{row, ro}, {row + 1, ro}, r.firstColumn, r.endColumn}
                    : single(row, ro, anchor.column.index, anchor.column.origin);
        shown = r.firstRow;
      } else {
        // The row at the exclusive end is the next one down, paired with the last selected column
        // so that the columns stay as they are.
        if (r.endRow.index <= lastRow) r.Include({r.endRow, {r.endColumn.index - 1, co}});
        shown = {r.endRow.index - 1, ro};
      }
      selection.Set(r);
      // A row reached by moving down is brought in at the bottom edge, so the rows above it stay
      // in view.
      if (!IsRowVisible(shown)) ScrollRowToBottom(shown);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace TVF_Grid
