/*
 * Paints the row numbers and turns mouse gestures into changes of the grid's selection or a move
 * of rows. PressRow records the press and arms buttonDown_, DragTo extends the selection or moves
 * the insertion line, and ReleaseAt finishes; without a recorded press the last two do nothing.
 * While the pointer is above or below the pane, a timer carries the drag on from the last row or
 * boundary. The selection lives in the grid control, and row geometry and scrolling come from the
 * cell pane, so both panes line up.
 */
#include "controls/auxgrid/RowNumbersPane.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "controls/auxgrid/GridControl.h"
#include "controls/auxgrid/GridPane.h"
#include "platform/owl/InputState.h"

namespace AuxGrid {

namespace {

constexpr unsigned kLeftControl = 4;  // OWL::GetModifierFlags
constexpr unsigned kLeftShift = 2;
constexpr COLORREF kInsertionLineColour = RGB(128, 128, 128);
constexpr int kInsertionLineWidth = 3;

}  // namespace

RowNumbersPane::RowNumbersPane(GridControl& grid) : SizedWindow(grid) {}

DEFINE_RESPONSE_TABLE1(RowNumbersPane, SizedWindow)
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_MOUSEMOVE,
  EV_WM_RBUTTONDOWN,
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
  EV_WM_TIMER,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

int RowNumbersPane::RowAt(int y) const { return grid_.Pane().RowAt(y); }

void RowNumbersPane::PressRow(int row, int y) {
  if (row < 0 || row >= grid_.Table().RowCount()) return;
  BitArray& selection = grid_.Selection();
  const bool single = grid_.GetRowSelectionMode() == GridControl::kSingle;
  // In single mode the modifiers are dropped, so each press takes the plain branch and leaves one
  // row selected.
  const unsigned modifiers = single ? 0 : OWL::GetModifierFlags();
  pressedRowWasSelected_ = selection.Test(row);
  controlClick_ = false;
  // The anchor stays put here, so a further Shift press measures its range from the same row.
  if ((modifiers & kLeftShift) && anchor_ >= 0) {
    selection.ClearAll();
    selection.SetRange(anchor_, row);
  } else if (modifiers & kLeftControl) {
    controlClick_ = true;
    // With rows 4 to 6 selected, row 3 passes because 3 + 1 is the first selected row. An empty
    // selection accepts any row.
    const bool nextToSelection = !selection.AnySet() || row + 1 == selection.FindFirstSet() ||
                                 row == selection.FindLastSetEnd() || pressedRowWasSelected_;
    if (!contiguousOnly_ || nextToSelection) {
      selection.Set(row);
      anchor_ = row;
    }
  } else {
    selection.ClearAll();
    selection.Set(row);
    anchor_ = row;
  }
  buttonDown_ = true;
  // Press row and last row start equal, so a drag within the pressed row changes nothing, and the
  // release can tell whether the selection was extended.
  pressRow_ = lastRow_ = row;
  pressY_ = pointerY_ = y;
  draggingRows_ = false;
  dropRow_ = -1;
  RepaintSelected();
  grid_.SelectionChanged();
}

void RowNumbersPane::ExtendTo(int row) {
  if (row == lastRow_) return;
  BitArray& selection = grid_.Selection();
  if (grid_.GetRowSelectionMode() == GridControl::kSingle) {
    selection.ClearAll();
    selection.Set(row);
    anchor_ = row;
  } else if (anchor_ >= 0) {
    // Only the previous span from the anchor is cleared, so rows selected outside it stay. With
    // anchor 5, a drag back from row 8 to row 6 drops 7 and 8.
    selection.ClearRange(anchor_, lastRow_);  // rows that leave the range
    selection.SetRange(anchor_, row);
  }
  lastRow_ = row;
  RepaintSelected();
  grid_.SelectionChanged();
}

void RowNumbersPane::DragTo(int y) {
  if (!buttonDown_) return;
  pointerY_ = y;
  const int rows = grid_.Table().RowCount();
  const bool moving = grid_.GetRowSelectionMode() == GridControl::kMoveRows;
  // The distance must exceed 4: after a press at y 40, 44 is still a click and 45 starts the move.
  // Once started, it lasts until the release, even if the pointer returns.
  if (moving && !draggingRows_ && grid_.Selection().Test(pressRow_) && std::abs(y - pressY_) > kDragThreshold)
    draggingRows_ = true;
  const bool outside = y < 0 || y >= GetClientRect().Height();
  if (!outside) {
    StopAutoScroll();
  } else if (!autoScrolling_) {
    // The flag is set only if the timer started, so a failed start is tried again on the next move
    // outside.
    autoScrolling_ = SetTimer(kAutoScrollTimer, kAutoScrollMs) != 0;
  }
  // An empty table must leave here, because the clamp below would get an upper bound of -1.
  if (outside || rows == 0) return;  // the timer moves on from here
  if (!moving) {
    ExtendTo(std::clamp(RowAt(y), 0, rows - 1));
    return;
  }
  if (!draggingRows_) return;
  const int rowHeight = grid_.Pane().RowHeight();
  // Half a row is added to reach the nearer boundary. With 16-pixel rows from row 0, y 20 looks up
  // 28 and gives boundary 1, while y 25 looks up 33 and gives 2. The row count itself is allowed
  // and means after the last row.
  const int boundary = std::clamp(RowAt(y + rowHeight / 2), 0, rows);
  if (boundary == dropRow_) return;
  DrawInsertionLine(-1);
  dropRow_ = boundary;
  DrawInsertionLine(boundary);
}

void RowNumbersPane::ReleaseAt(int) {
  if (!buttonDown_) return;
  buttonDown_ = false;
  StopAutoScroll();
  ::ReleaseCapture();
  if (draggingRows_) {
    draggingRows_ = false;
    // The line is erased before the grid control moves the rows and changes what lies under it.
    DrawInsertionLine(-1);
    const int target = std::exchange(dropRow_, -1);
    if (target >= 0) grid_.RowsMoved(target);
    return;
  }
  // A Control-click on a selected row removes it only on release, since the press might have begun
  // a drag of the selected rows.
  if (controlClick_ && pressedRowWasSelected_ && lastRow_ == pressRow_) {
    grid_.Selection().Clear(pressRow_);
    RepaintSelected();
    grid_.SelectionChanged();
  }
}

void RowNumbersPane::EvTimer(UINT timerId) {
  if (timerId != kAutoScrollTimer) {
    SizedWindow::EvTimer(timerId);
    return;
  }
  const int rows = grid_.Table().RowCount();
  if (!buttonDown_ || rows == 0) {
    StopAutoScroll();
    return;
  }
  // The timer runs while the pointer is outside, so a y that is not negative means below the pane.
  const int step = pointerY_ < 0 ? -1 : 1;
  if (grid_.GetRowSelectionMode() != GridControl::kMoveRows) {
    const int next = std::clamp(lastRow_ + step, 0, rows - 1);
    ExtendTo(next);
    grid_.EnsureRowVisible(next);
    return;
  }
  if (!draggingRows_) return;
  const int next = std::clamp((dropRow_ >= 0 ? dropRow_ : pressRow_) + step, 0, rows);
  DrawInsertionLine(-1);
  // The boundary after the last row has no row of its own, so the last row is shown instead.
  grid_.EnsureRowVisible(std::min(next, rows - 1));
  // Both panes finish painting the scrolled rows before the line is drawn; a later paint would
  // wipe it, and the next erase would then draw a stray line.
  grid_.Pane().UpdateWindow();
  UpdateWindow();
  dropRow_ = next;
  DrawInsertionLine(next);
}

void RowNumbersPane::StopAutoScroll() {
  if (!autoScrolling_) return;
  KillTimer(kAutoScrollTimer);
  autoScrolling_ = false;
}

void RowNumbersPane::RepaintSelected() {
  Invalidate(false);
  grid_.Pane().Invalidate(false);
}

void RowNumbersPane::DrawInsertionLine(int boundary) {
  if (boundary < 0 && insertionY_ < 0) return;
  // Erasing reuses the remembered y, so the same pixels are inverted back. Drawing converts the
  // boundary: with 16-pixel rows and top row 2, boundary 5 gives 80 - 1 - 32 = 47.
  const int y = boundary < 0 ? insertionY_ : boundary * grid_.Pane().RowHeight() - 1 -
                                                 grid_.Pane().TopRow() * grid_.Pane().RowHeight();
  const OWL::TPen pen(kInsertionLineColour, kInsertionLineWidth);
  for (const OWL::TWindow* window : {static_cast<const OWL::TWindow*>(this), static_cast<const OWL::TWindow*>(&grid_.Pane())}) {
    OWL::TClientDC dc(window->GetHandle());
    dc.SelectObject(pen);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(0, y);
    dc.LineTo(window->GetClientRect().right, y);
  }
  insertionY_ = boundary < 0 ? -1 : y;
}

void RowNumbersPane::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
  const OWL::TRect client = GetClientRect();
  const GridPane& pane = grid_.Pane();
  const OWL::TFont font(grid_.GetGridFont(), OWL::NoAutoDelete);
  dc.SelectObject(font);
  dc.FillRect(client, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE)));
  const OWL::TBrush shadow(OWL::TColor::Sys(COLOR_BTNSHADOW));
  const OWL::TBrush selected(OWL::TColor::Sys(hasFocus_ ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  dc.SetBkMode(TRANSPARENT);
  const int rowHeight = pane.RowHeight();
  // Includes the partly visible row at the bottom: with top row 20 and 10 whole rows, rows 20 to
  // 30 are painted. An empty table gives -1 and paints none.
  const int lastRow = std::min(grid_.Table().RowCount() - 1, pane.TopRow() + pane.RowsThatFit());
  for (int row = pane.TopRow(); row <= lastRow; ++row) {
    const int top = (row - pane.TopRow()) * rowHeight;
    // One pixel is left free at the right and the bottom for the separator lines.
    OWL::TRect rect(0, top, client.right - 1, top + rowHeight - 1);
    const bool isSelected = grid_.Selection().Test(row);
    if (isSelected) dc.FillRect(rect, selected);
    dc.SetTextColor(OWL::TColor::Sys(isSelected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const std::wstring number = std::to_wstring(row + 1);
    dc.DrawText(number.c_str(), static_cast<int>(number.size()), rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.FillRect(OWL::TRect(0, rect.bottom, client.right, rect.bottom + 1), shadow);
  }
  dc.FillRect(OWL::TRect(client.right - 1, 0, client.right, client.bottom), shadow);
  dc.RestoreFont();
}

void RowNumbersPane::EvLButtonDown(UINT, const OWL::TPoint& point) {
  // The edit is stored without giving the cell pane the focus, because this pane takes it next.
  grid_.Pane().EndEdit(true, false);
  SetFocus();
  const int row = RowAt(point.y);
  if (row < 0 || row >= grid_.Table().RowCount()) return;
  SetCapture();
  PressRow(row, point.y);
}

void RowNumbersPane::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  if (buttonDown_)
    DragTo(point.y);
  else
    SizedWindow::EvMouseMove(modKeys, point);
}

void RowNumbersPane::EvLButtonUp(UINT, const OWL::TPoint& point) { ReleaseAt(point.y); }

void RowNumbersPane::EvLButtonDblClk(UINT, const OWL::TPoint& point) {
  const int row = RowAt(point.y);
  // Windows sends the second press of a double-click as this message, so PressRow does not run for
  // it and the release that follows is ignored.
  if (row >= 0 && row < grid_.Table().RowCount()) grid_.RowDoubleClicked(row);
}

void RowNumbersPane::EvRButtonDown(UINT, const OWL::TPoint& point) {
  const int row = RowAt(point.y);
  // Below the last row the grid control gets -1 instead of a row.
  grid_.RowContextMenu(row < grid_.Table().RowCount() ? row : -1);
}

void RowNumbersPane::EvSetFocus(HWND lostFocus) {
  hasFocus_ = true;
  RepaintSelected();
  SizedWindow::EvSetFocus(lostFocus);
}

void RowNumbersPane::EvKillFocus(HWND getsFocus) {
  hasFocus_ = false;
  RepaintSelected();
  SizedWindow::EvKillFocus(getsFocus);
}

}  // namespace AuxGrid
