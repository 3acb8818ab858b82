#include "tableview/GridChildren.h"

#include <algorithm>

#include "tableview/GridControl.h"
#include "tableview/GridPane.h"
#include "tableview/InputState.h"
#include "tableview/TableRenderer.h"

namespace TVF_Grid {

namespace {

void FillFace(OWL::TDC& dc, const OWL::TRect& rect) { dc.FillRect(rect, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE))); }

}  // namespace

GridTitleBar::GridTitleBar(GridControl& grid, GridPane& pane)
    : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid), pane_(pane) {}

void GridTitleBar::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) { FillFace(dc, rect); }

DEFINE_RESPONSE_TABLE1(RowNumbersPane, OWL::TWindow)
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
  EV_WM_TIMER,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

RowNumbersPane::RowNumbersPane(GridControl& grid, GridPane& pane)
    : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid), pane_(pane) {}

int32_t RowNumbersPane::RowAt(int y) const {
  return static_cast<int32_t>((static_cast<double>(pane_.VerticalOrigin()) + y) / pane_.RowHeight());
}

bool RowNumbersPane::BelowRows(int y) const { return y >= pane_.RowCount() * pane_.RowHeight() - pane_.VerticalOrigin(); }

CellAddress RowNumbersPane::LabelCell(int32_t row) const {
  const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
  return {{row + ro, ro}, {co - 1, co}};
}

void RowNumbersPane::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
  paintedTopRow_ = pane_.TopRow();
  const int32_t height = pane_.RowHeight();
  const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
  int32_t row = (pane_.VerticalOrigin() + rect.top) / height;
  int32_t y = (row - pane_.TopRow()) * height;
  OWL::TBrush face(OWL::TColor::Sys(COLOR_BTNFACE));
  OWL::TBrush shadow(OWL::TColor::Sys(COLOR_BTNSHADOW));
  dc.SelectObject(grid_.CellFont());
  const CellRange* range = grid_.Selection() ? &grid_.Selection()->Range() : nullptr;
  for (; y < rect.bottom; ++row, y += height) {
    OWL::TRect cell(0, y, Attr.W, y + height);
    const bool selected = range && range->firstRow.IsSet() && range->endRow.IsSet() &&
                          range->endRow.index > range->firstRow.index && range->firstRow.index <= row + ro &&
                          row + ro < range->endRow.index;
    if (selected) {
      dc.FillRect(cell, shadow);
      dc.SetBkColor(OWL::TColor::Sys(COLOR_BTNSHADOW));
      dc.SetTextColor(OWL::TColor::White);
    } else {
      dc.FillRect(cell, face);
      TVF::DrawRaisedEdge(dc, cell.left, cell.top, cell.right - 1, cell.bottom - 1);
      dc.SetBkColor(OWL::TColor::Sys(COLOR_BTNFACE));
      dc.SetTextColor(OWL::TColor::Black);
    }
    MVN::OStringStream label;
    grid_.GetRowLabel({row + ro, ro}, label);
    const MVN::String text = label.Str();
    OWL::TRect inside(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
    const int32_t width = dc.GetTextExtent(text.c_str()).cx;
    if (width > grid_.RowNumberWidth()) {
      // A longer label widens the column until the grid's next resize.
      grid_.SetShownRowNumberWidth(width);
      grid_.Layout();
      if (grid_.GetHandle()) grid_.Invalidate(true);
    }
    ULONG flags = 0x20;
    if (row < pane_.RowCount() && grid_.DataManager())
      grid_.DataManager()->GetCellFlags(grid_.DataIdFlags(), row + ro, co - 1, &flags);
    const UINT format = (flags & 1) ? DT_LEFT | DT_VCENTER | DT_SINGLELINE : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc.DrawText(text.c_str(), -1, inside, format);
  }
  dc.RestoreFont();
}

void RowNumbersPane::SyncToPane() {
  if (pane_.TopRow() == paintedTopRow_ || !GetHandle()) return;
  const int32_t delta = paintedTopRow_ - pane_.TopRow();
  const int32_t visible = pane_.FullyVisibleRows();
  OWL::TRect client = GetClientRect();
  if (-visible < delta && delta < visible)
    ScrollWindowEx(0, delta * pane_.RowHeight(), nullptr, &client, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  else
    InvalidateRect(client, true);
  UpdateWindow();
  paintedTopRow_ = pane_.TopRow();
}

void RowNumbersPane::InvalidateRows(int32_t a, int32_t b) {
  const int32_t first = std::min(a, b), last = std::max(a, b);
  const int32_t top = first * pane_.RowHeight() - pane_.VerticalOrigin();
  const int32_t bottom = (last + 1) * pane_.RowHeight() - pane_.VerticalOrigin();
  InvalidateRect(OWL::TRect(0, top, Attr.W, bottom), true);
  pane_.InvalidateRect(OWL::TRect(0, top, pane_.Attr.W, bottom), true);
}

void RowNumbersPane::InvalidateSelection() {
  const GridSelection* selection = grid_.Selection();
  if (!selection || !selection->IsValid()) return;
  InvalidateRows(selection->Range().firstRow.DataIndex(), selection->Range().endRow.DataIndex());
}

void RowNumbersPane::EvLButtonDown(UINT, const OWL::TPoint& point) {
  GridSelection* selection = grid_.Selection();
  if (!selection) return;
  if (BelowRows(point.y)) {
    selection->Clear();
    return;
  }
  selection->Click(LabelCell(RowAt(point.y)), GetModifierFlags());
  pane_.SetFocus();
}

void RowNumbersPane::EvLButtonUp(UINT, const OWL::TPoint& point) {
  if (GridSelection* selection = grid_.Selection())
    selection->Release(LabelCell(std::min(RowAt(point.y), pane_.RowCount() - 1)), GetModifierFlags());
}

void RowNumbersPane::ClickAndRelease(const OWL::TPoint& point, unsigned extraModifiers) {
  GridSelection* selection = grid_.Selection();
  if (!selection) return;
  if (BelowRows(point.y)) {
    selection->Clear();
    return;
  }
  const unsigned modifiers = GetModifierFlags() | extraModifiers;
  const CellAddress cell = LabelCell(RowAt(point.y));
  selection->Click(cell, modifiers);
  selection->Release(cell, modifiers);
}

void RowNumbersPane::EvLButtonDblClk(UINT, const OWL::TPoint& point) { ClickAndRelease(point, kModDoubleClick); }

void RowNumbersPane::EvRButtonUp(UINT, const OWL::TPoint& point) {
  const bool below = BelowRows(point.y);
  ClickAndRelease(point, kModRightOrRestart);
  if (!below) DefaultProcessing();
}

void RowNumbersPane::EvMouseMove(UINT, const OWL::TPoint& point) {
  const int primary = Input().ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON;
  if (Input().IsAsyncKeyDown(primary) && !Input().IsAsyncKeyDown(VK_LCONTROL) && !Input().IsAsyncKeyDown(VK_LSHIFT))
    TrackDrag(point, true);
}

void RowNumbersPane::TrackDrag(const OWL::TPoint& point, bool extend) {
  GridSelection* selection = grid_.Selection();
  if (!selection || !selection->CurrentCell().row.IsSet()) return;
  const int32_t row = std::min(RowAt(point.y), pane_.RowCount() - 1);
  const RowSpan visible = pane_.GetVisibleRows();
  const int32_t height = pane_.RowHeight(), offset = pane_.VerticalOrigin();
  if (point.y <= visible.first * height - offset && row > 0) {
    autoScrollTarget_ = row - 1;
    SetTimer(kAutoScrollTimer, kAutoScrollMilliseconds);
  }
  if (point.y >= (visible.end - 1) * height - offset) {
    autoScrollTarget_ = visible.first + 1;
    SetTimer(kAutoScrollTimer, kAutoScrollMilliseconds);
  }
  if (extend) selection->Drag(LabelCell(row), GetModifierFlags());
}

void RowNumbersPane::EvTimer(UINT) {
  grid_.ScrollToRow({autoScrollTarget_ + grid_.RowOrigin(), grid_.RowOrigin()});
  KillTimer(kAutoScrollTimer);
}

void RowNumbersPane::EvSetFocus(HWND) {
  InvalidateSelection();
  UpdateWindow();
}

void RowNumbersPane::EvKillFocus(HWND) {
  InvalidateSelection();
  UpdateWindow();
}

bool RowNumbersPane::EvEraseBkgnd(HDC) { return true; }

}  // namespace TVF_Grid
