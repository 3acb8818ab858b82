/*
 * Draws the column headers and turns mouse input on them into resizing, moving, sorting and
 * protecting columns. The columns and the horizontal scroll offset belong to the cell pane; adding
 * the offset to a title-bar x gives the coordinate the columns are stored in. A press chooses one
 * of two drags, edge first, and sets resizing_ or moving_; mouse moves then update the widths or a
 * marker, and the release ends the drag. A resize changes the columns while it runs, whereas a
 * move changes nothing until the release hands it to the grid control.
 */
#include "controls/auxgrid/GridTitleBar.h"

#include <algorithm>
#include <cstdlib>

#include "controls/auxgrid/GridControl.h"
#include "controls/auxgrid/GridPane.h"
#include "platform/owl/InputState.h"
#include "platform/owl/Menu.h"

namespace AuxGrid {

namespace {

// DT_NOPREFIX makes an ampersand in a title show as written instead of underlining the next
// letter.
constexpr UINT kTitleFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr int kTitleMargin = 3;

}  // namespace

GridTitleBar::GridTitleBar(GridControl& grid) : SizedWindow(grid) {}

DEFINE_RESPONSE_TABLE1(GridTitleBar, SizedWindow)
  EV_WM_SETCURSOR,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_CONTEXTMENU,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

int GridTitleBar::ColumnAtX(int x) const { return grid_.Pane().ColumnAtX(x); }

int GridTitleBar::EdgeAt(int x) const {
  const Columns& columns = grid_.Pane().GetColumns();
  const int paneX = x + grid_.Pane().XOffset();
  int nearest = -1;
  // Starting one above the grip lets a distance of exactly 4 pass and 5 fail. The comparison below
  // is strict, so on a tie the lower index stays: with edges at 100 and 106, an x of 103 is 3 from
  // both and gets the first.
  int nearestDistance = kEdgeGrip + 1;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    if (columns[static_cast<size_t>(i)].hidden) continue;
    const int distance = std::abs(paneX - columns[static_cast<size_t>(i)].Right());
    if (distance < nearestDistance) nearest = i, nearestDistance = distance;
  }
  return nearest;
}

bool GridTitleBar::EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg) {
  if (window != GetHandle() || hitTest != HTCLIENT) return SizedWindow::EvSetCursor(window, hitTest, mouseMsg);
  // WM_SETCURSOR carries no position, so the pointer is asked for in screen coordinates and
  // converted.
  OWL::TPoint pointer = OWL::Input().CursorPos();
  ScreenToClient(pointer);
  const bool onEdge = resizing_ || (resizeAllowed_ && EdgeAt(pointer.x) >= 0);
  ::SetCursor(::LoadCursorW(nullptr, onEdge ? IDC_SIZEWE : IDC_ARROW));
  return true;
}

void GridTitleBar::EvLButtonDown(UINT, const OWL::TPoint& point) {
  // The open edit is stored before a drag can shift the cell that lies under the editor.
  grid_.Pane().EndEdit(true);
  const int edge = resizeAllowed_ ? EdgeAt(point.x) : -1;
  if (edge >= 0) {
    SetCapture();
    resizing_ = true;
    column_ = edge;
    // Keeps the edge from jumping to the pointer. With the edge at 100 and a press at 102 the
    // offset is 2, so a move to 122 asks for an edge at 120.
    grabOffset_ = point.x + grid_.Pane().XOffset() - grid_.Pane().GetColumns()[static_cast<size_t>(edge)].Right();
    return;
  }
  column_ = ColumnAtX(point.x);
  if (!moveAllowed_ || column_ < 0) return;
  SetCapture();
  moving_ = true;
  // No marker is drawn yet; the first move over another column draws one.
  markerX_ = -1;
}

void GridTitleBar::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  GridPane& pane = grid_.Pane();
  const Columns& columns = pane.GetColumns();
  if (resizing_) {
    const int changed = DragColumnEdge(pane.GetColumns(), column_, point.x + pane.XOffset() - grabOffset_);
    if (changed < 0) return;
    const int from = columns[static_cast<size_t>(changed)].left;
    pane.RepaintFrom(from);
    // Columns left of the changed one keep their pixels, so only the rest is repainted. A left of
    // 200 with a scroll offset of 50 gives 150; a column that begins off screen gives 0.
    OWL::TRect dirty = GetClientRect();
    dirty.left = std::max(from - pane.XOffset(), 0);
    InvalidateRect(dirty, false);
    return;
  }
  if (!moving_) {
    SizedWindow::EvMouseMove(modKeys, point);
    return;
  }
  const int target = ColumnAtX(point.x);
  int gap = -1;
  // The marker shows the side where the column will land: beyond the target when moving right,
  // before it when moving left. Over the dragged column itself the gap stays -1, which means no
  // marker.
  if (target >= 0 && target != column_) {
    const Column& over = columns[static_cast<size_t>(target)];
    gap = (target > column_ ? over.Right() : over.left) - pane.XOffset();
  }
  // Drawing inverts pixels, so an unchanged gap must not be drawn again, or the marker would
  // vanish. Otherwise the old marker is inverted away before the new one appears.
  if (gap == markerX_) return;
  if (markerX_ >= 0) DrawMoveMarker(markerX_);
  markerX_ = gap;
  if (markerX_ >= 0) DrawMoveMarker(markerX_);
}

void GridTitleBar::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
  if (resizing_) {
    resizing_ = false;
    ::ReleaseCapture();
    // The grid is laid out once, after the drag; until then only the changed range was repainted.
    grid_.Layout();
    grid_.Pane().Invalidate(false);
    Invalidate(false);
    return;
  }
  if (!moving_) {
    SizedWindow::EvLButtonUp(modKeys, point);
    return;
  }
  moving_ = false;
  ::ReleaseCapture();
  // The marker goes before the grid control moves the column, while the pixels it inverted are
  // still there.
  if (markerX_ >= 0) DrawMoveMarker(markerX_);
  markerX_ = -1;
  const int target = ColumnAtX(point.x);
  if (target >= 0 && target != column_) grid_.MoveColumnTo(column_, target);
}

void GridTitleBar::EvLButtonDblClk(UINT, const OWL::TPoint& point) {
  const int edge = resizeAllowed_ ? EdgeAt(point.x) : -1;
  if (edge >= 0) {
    grid_.Pane().GetColumns()[static_cast<size_t>(edge)].sizeState = 3;
    Invalidate(false);
    return;
  }
  const int column = ColumnAtX(point.x);
  if (column >= 0) grid_.HeaderDoubleClicked(column);
}

void GridTitleBar::EvContextMenu(HWND, int x, int y) {
  OWL::TPoint at(x, y);
  if (x == -1 && y == -1) at = OWL::Input().CursorPos();  // from the keyboard
  OWL::TPoint inBar = at;
  ScreenToClient(inBar);
  const int index = ColumnAtX(inBar.x);
  // The test against the right edge keeps a click beyond the found column's header from opening
  // its menu.
  if (index < 0 || inBar.x + grid_.Pane().XOffset() > grid_.Pane().GetColumns()[static_cast<size_t>(index)].Right())
    return;
  Column& column = grid_.Pane().GetColumns()[static_cast<size_t>(index)];
  OWL::TPopupMenu menu;
  if (column.sortable) {
    menu.AppendMenu(MF_STRING | (column.ascending ? MF_CHECKED : 0), kSortAscending, L"Sort Ascending");
    menu.AppendMenu(MF_STRING | (column.ascending ? 0 : MF_CHECKED), kSortDescending, L"Sort Desending");
  }
  if (column.protectable) menu.AppendMenu(MF_STRING | (column.isProtected ? MF_CHECKED : 0), kProtect, L"Protect");
  if (menu.GetMenuItemCount() == 0) return;
  // The id is copied out because the column reference may not survive the menu. If another column
  // lies at the same x afterwards, the command is dropped.
  const int id = column.id;
  const int command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, GetHandle());
  // The column again: the menu's loop ran messages meanwhile.
  const int after = ColumnAtX(inBar.x);
  if (after < 0 || grid_.Pane().GetColumns()[static_cast<size_t>(after)].id != id) return;
  Column& chosen = grid_.Pane().GetColumns()[static_cast<size_t>(after)];
  // A dismissed menu returns 0, which matches none of the commands, so the column stays as it was.
  if (command == kSortAscending || command == kSortDescending) {
    chosen.ascending = command == kSortAscending;
    grid_.Sort(id, chosen.ascending);
  } else if (command == kProtect) {
    chosen.isProtected = !chosen.isProtected;
  }
  Invalidate(false);
}

void GridTitleBar::DrawMoveMarker(int x) const {
  OWL::TClientDC dc(GetHandle());
  // A bar three pixels wide, centred on x.
  dc.PatBlt(OWL::TRect(x - 1, 0, x + 2, GetClientRect().Height()), DSTINVERT);
}

void GridTitleBar::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
  const OWL::TRect client = GetClientRect();
  const GridPane& pane = grid_.Pane();
  const OWL::TFont font(grid_.GetGridFont(), OWL::NoAutoDelete);
  dc.SelectObject(font);
  dc.FillRect(client, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE)));
  const OWL::TBrush shadow(OWL::TColor::Sys(COLOR_BTNSHADOW));
  const OWL::TBrush lit(OWL::TColor::Sys(COLOR_BTNHIGHLIGHT));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(OWL::TColor::Sys(COLOR_BTNTEXT));
  for (const Column& column : pane.GetColumns()) {
    if (column.hidden) continue;
    OWL::TRect header(column.left - pane.XOffset(), 0, column.Right() - pane.XOffset(), client.bottom);
    if (header.right < 0 || header.left > client.right) continue;
    dc.FillRect(OWL::TRect(header.left, 0, header.left + 1, header.bottom), lit);
    dc.FillRect(OWL::TRect(header.right, 0, header.right + 1, header.bottom), shadow);
    OWL::TRect text = header.InflatedBy(-kTitleMargin, 0);
    const OWL::TSize extent = dc.GetTextExtent(column.title.c_str(), column.title.Length());
    // Centred when it fits, else from the left and cut at the header's end.
    const UINT alignment = extent.cx <= text.Width() ? DT_CENTER : DT_LEFT;
    dc.DrawText(column.title.c_str(), column.title.Length(), text, kTitleFormat | alignment);
  }
  dc.FillRect(OWL::TRect(client.left, client.bottom - 1, client.right, client.bottom), shadow);
  // The device context outlives the local font object, so the font is taken out before returning.
  dc.RestoreFont();
}

}  // namespace AuxGrid
