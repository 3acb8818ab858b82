#include "tableview/GridChildren.h"

#include <algorithm>

#include "platform/owl/InputState.h"
#include "tableview/GridControl.h"
#include "tableview/GridPane.h"
#include "tableview/TableRenderer.h"

namespace TVF_Grid {

DEFINE_RESPONSE_TABLE1(GridTitleBar, OWL::TWindow)
  EV_WM_SETCURSOR,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONUP,
  EV_WM_CONTEXTMENU,
  EV_WM_MOUSEMOVE,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

GridTitleBar::GridTitleBar(GridControl& grid, GridPane& pane)
    : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid), pane_(pane) {}

int32_t GridTitleBar::X0(int32_t c) const { return pane_.Column(c)->left - pane_.HorizontalOrigin(); }
int32_t GridTitleBar::X1(int32_t c) const { return X0(c) + pane_.Column(c)->width; }
int32_t GridTitleBar::LastRightEdge() const { return pane_.ColumnCount() ? X1(pane_.ColumnCount() - 1) : 0; }

CellAddress GridTitleBar::TitleCell(int32_t c) const {
  const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
  return {{ro - 1, ro}, {c + co, co}};
}

bool GridTitleBar::HitResizeEdge(const OWL::TPoint& point, int32_t& column) const {
  for (int32_t c = 0; c < pane_.ColumnCount(); ++c) {
    if (X1(c) - kEdgeZone < point.x && point.x < X1(c) + kEdgeZone) {
      column = c;
      return true;
    }
  }
  column = -1;
  return false;
}

int32_t GridTitleBar::ColumnAt(const OWL::TPoint& point, int32_t& distance) const {
  for (int32_t c = 0; c < pane_.ColumnCount(); ++c) {
    if (point.x < X1(c) - kEdgeZone) {
      distance = X1(c) - point.x;
      return c;
    }
  }
  distance = -1;
  return -1;
}

void GridTitleBar::DrawCell(OWL::TDC& dc, int32_t c, int left, int right, bool ghost) {
  const GridColumn& column = *pane_.Column(c);
  const int h = Attr.H;
  OWL::TPen light(OWL::TColor::Sys(COLOR_BTNHIGHLIGHT));
  OWL::TPen shadow(OWL::TColor::Sys(COLOR_BTNSHADOW));
  dc.SelectObject(light);
  dc.MoveTo(left, 0);
  dc.LineTo(left, h);
  OWL::TRect text(left + 1, 0, right, h - 1);
  const MVN::String* title = &column.title;
  UINT align = TA_CENTER | TA_TOP;
  if (!ghost) {
    const CellRange* range = grid_.Selection() ? &grid_.Selection()->Range() : nullptr;
    const int32_t index = column.index + grid_.ColumnOrigin();
    const bool selected = range && range->firstColumn.IsSet() && range->endColumn.IsSet() &&
                          range->endColumn.index > range->firstColumn.index && range->firstColumn.index <= index &&
                          index < range->endColumn.index;
    dc.SetBkColor(OWL::TColor::Sys(selected ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    dc.SetTextColor(selected ? OWL::TColor::White : OWL::TColor::Black);
    if (dc.GetTextExtent(title->c_str()).cx > text.Width()) {
      align = TA_LEFT | TA_TOP;
      if (!column.shortTitle.IsEmpty()) {
        title = &column.shortTitle;
        if (dc.GetTextExtent(title->c_str()).cx < text.Width()) align = TA_CENTER | TA_TOP;
      }
    }
  }
  dc.SetTextAlign(align);
  const int x = (align & TA_CENTER) ? (text.left + text.right) / 2 : text.left;
  dc.ExtTextOut(x, 0, ETO_OPAQUE | ETO_CLIPPED, &text, title->c_str(), -1);
  dc.SelectObject(shadow);
  dc.MoveTo(right, 0);
  dc.LineTo(right, h);
  dc.MoveTo(left + 1, h - 1);
  dc.LineTo(right, h - 1);
  dc.RestorePen();
}

void GridTitleBar::DrawHeader(OWL::TDC& dc, const OWL::TRect& rect) {
  dc.FillRect(rect, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE)));
  dc.SetBkColor(OWL::TColor::Sys(COLOR_BTNFACE));
  dc.SelectObject(grid_.HeaderFont());
  for (int32_t c = pane_.FirstColumn(); c < pane_.ColumnCount(); ++c) DrawCell(dc, c, X0(c), X1(c), false);
  OWL::TPen light(OWL::TColor::Sys(COLOR_BTNHIGHLIGHT));
  dc.SelectObject(light);
  dc.MoveTo(0, 0);
  dc.LineTo(Attr.W - 1, 0);
  dc.RestorePen();
  dc.RestoreFont();
}

void GridTitleBar::DrawMoveGhost(OWL::TDC& dc, int x) {
  if (!pane_.Column(pressedColumn_)) return;
  dc.SetBkColor(OWL::TColor::Sys(COLOR_BTNHIGHLIGHT));
  dc.SelectObject(grid_.HeaderFont());
  const int right = x + grabOffset_;
  DrawCell(dc, pressedColumn_, right - pane_.Column(pressedColumn_)->width, right, true);
  dc.RestoreFont();
}

void GridTitleBar::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) { DrawHeader(dc, rect); }

void GridTitleBar::Redraw() {
  OWL::TClientDC dc(GetHandle());
  DrawHeader(dc, GetClientRect());
}

bool GridTitleBar::EvSetCursor(HWND window, UINT hitTest, UINT) {
  POINT cursor = OWL::Input().CursorPos();
  OWL::TPoint point(cursor.x, cursor.y);
  ScreenToClient(point);
  int32_t column = -1;
  const OWL::TRect client = GetClientRect();
  if (window == GetHandle() && hitTest == HTCLIENT && ::PtInRect(&client, point))
    ::SetCursor(::LoadCursorW(nullptr, grid_.Options.ColumnResizeAllowed && HitResizeEdge(point, column) ? IDC_SIZEWE
                                                                                                           : IDC_ARROW));
  else
    ::SetCursor(nullptr);
  return true;
}

void GridTitleBar::EvLButtonDown(UINT, const OWL::TPoint& point) {
  pane_.SetFocus();
  pressedColumn_ = ColumnAt(point, grabOffset_);
  int32_t edge = -1;
  const bool onEdge = HitResizeEdge(point, edge);
  if (point.x >= LastRightEdge() && !onEdge) {
    if (grid_.Selection()) grid_.Selection()->Clear();
    return;
  }
  if (onEdge) pressedColumn_ = edge;
  if (pressedColumn_ < 0 || !grid_.Selection()) return;
  grid_.Selection()->Click(TitleCell(pressedColumn_), OWL::GetModifierFlags());
  if (grid_.Options.ColumnResizeAllowed && onEdge) {
    resizeFloor_ = pane_.GetMinWidthBefore(pressedColumn_);
    resizing_ = true;
    SetCapture();
    pane_.ArmColumnResize();
    return;
  }
  if (grid_.Options.ColumnMovesAllowed) {
    moving_ = true;
    OWL::TClientDC dc(GetHandle());
    DrawMoveGhost(dc, point.x);
    SetCapture();
  }
}

void GridTitleBar::EvMouseMove(UINT, const OWL::TPoint& point) {
  if (grid_.Options.ColumnResizeAllowed || grid_.Options.ColumnMovesAllowed) {
    if (resizing_) {
      pane_.SetColumnRight(pressedColumn_, std::max(static_cast<int32_t>(point.x) + pane_.HorizontalOrigin(), resizeFloor_));
      Redraw();
      return;
    }
    if (moving_) {
      Redraw();
      OWL::TClientDC dc(GetHandle());
      DrawMoveGhost(dc, point.x);
      return;
    }
  }
  int32_t distance = 0;
  const int32_t c = ColumnAt(point, distance);
  if (c < 0 || !grid_.Selection()) return;
  const int primary = OWL::Input().ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON;
  if (OWL::Input().IsAsyncKeyDown(primary) && !OWL::Input().IsAsyncKeyDown(VK_LCONTROL) && !OWL::Input().IsAsyncKeyDown(VK_LSHIFT)) {
    grid_.Selection()->Drag(TitleCell(c), 0);
    if (c > pane_.FirstColumn() + pane_.GetVisibleColumnCount()) grid_.ScrollColumns(+1);
    grid_.RowNumbers().TrackDrag(OWL::TPoint(point.x, -1), grid_.Options.RowSelectMode);
  }
}

void GridTitleBar::EvLButtonUp(UINT, const OWL::TPoint& point) {
  if (resizing_) {
    ::ReleaseCapture();
    resizing_ = false;
    pane_.EndColumnResize(pressedColumn_);
    return;
  }
  int32_t distance = 0;
  const int32_t target = ColumnAt(point, distance);
  if (moving_) {
    ::ReleaseCapture();
    moving_ = false;
    Redraw();
    if (target < 0) return;
    const int32_t co = grid_.ColumnOrigin();
    if (target != pressedColumn_)
      grid_.OnColumnMoved({pressedColumn_ + co, co}, {target + co, co});
    else if (grid_.Selection())
      grid_.Selection()->Release(TitleCell(target), OWL::GetModifierFlags());
    return;
  }
  if (target >= 0 && grid_.Selection()) grid_.Selection()->Release(TitleCell(target), OWL::GetModifierFlags());
}

void GridTitleBar::EvLButtonDblClk(UINT, const OWL::TPoint& point) {
  if (!grid_.Selection()) return;
  int32_t edge = -1;
  const bool onEdge = HitResizeEdge(point, edge);
  if (point.x >= LastRightEdge() && !onEdge) {
    grid_.Selection()->Clear();
    return;
  }
  int32_t distance = 0;
  int32_t c = onEdge ? edge : ColumnAt(point, distance);
  if (c < 0) return;
  const unsigned modifiers = OWL::GetModifierFlags() | kModDoubleClick;
  grid_.Selection()->Click(TitleCell(c), modifiers);
  grid_.Selection()->Release(TitleCell(c), modifiers);
}

void GridTitleBar::EvRButtonUp(UINT, const OWL::TPoint& point) {
  if (!grid_.Selection()) return;
  if (point.x >= LastRightEdge()) {
    grid_.Selection()->Clear();
    return;
  }
  int32_t distance = 0;
  const int32_t c = ColumnAt(point, distance);
  if (c >= 0) {
    const unsigned modifiers = OWL::GetModifierFlags() | kModRightOrRestart;
    grid_.Selection()->Click(TitleCell(c), modifiers);
    grid_.Selection()->Release(TitleCell(c), modifiers);
  }
  DefaultProcessing();
}

// The menu of the column under the cursor (the message's coordinates are not used).
void GridTitleBar::EvContextMenu(HWND, int, int) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  POINT client = cursor;
  ::ScreenToClient(GetHandle(), &client);
  const int32_t c = pane_.ColumnAtX(client.x + pane_.HorizontalOrigin());
  if (c < 0) return;
  grid_.ShowRowMenu(TitleCell(c), cursor, ::GetParent(GetHandle()));
}

bool GridTitleBar::EvEraseBkgnd(HDC) { return true; }

DEFINE_RESPONSE_TABLE1(RowNumbersPane, OWL::TWindow)
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONUP,
  EV_WM_CONTEXTMENU,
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
  selection->Click(LabelCell(RowAt(point.y)), OWL::GetModifierFlags());
  pane_.SetFocus();
}

void RowNumbersPane::EvLButtonUp(UINT, const OWL::TPoint& point) {
  if (GridSelection* selection = grid_.Selection())
    selection->Release(LabelCell(std::min(RowAt(point.y), pane_.RowCount() - 1)), OWL::GetModifierFlags());
}

void RowNumbersPane::ClickAndRelease(const OWL::TPoint& point, unsigned extraModifiers) {
  GridSelection* selection = grid_.Selection();
  if (!selection) return;
  if (BelowRows(point.y)) {
    selection->Clear();
    return;
  }
  const unsigned modifiers = OWL::GetModifierFlags() | extraModifiers;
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

// The menu of the selection's first row (or the first row), at the cursor.
void RowNumbersPane::EvContextMenu(HWND, int, int) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  const GridSelection* selection = grid_.Selection();
  const int32_t dataRow = selection && selection->IsValid() ? selection->Range().firstRow.DataIndex() : 0;
  const CellAddress cell{{dataRow + grid_.RowOrigin(), grid_.RowOrigin()},
                         {grid_.ColumnOrigin() - 1, grid_.ColumnOrigin()}};
  grid_.ShowRowMenu(cell, cursor, ::GetParent(GetHandle()));
}

void RowNumbersPane::EvMouseMove(UINT, const OWL::TPoint& point) {
  const int primary = OWL::Input().ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON;
  if (OWL::Input().IsAsyncKeyDown(primary) && !OWL::Input().IsAsyncKeyDown(VK_LCONTROL) && !OWL::Input().IsAsyncKeyDown(VK_LSHIFT))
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
  if (extend) selection->Drag(LabelCell(row), OWL::GetModifierFlags());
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
