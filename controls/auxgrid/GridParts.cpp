/*
 * Supplies the window basics of the grid's parts: a pane base tied to its grid control, scroll
 * bars that report their movement, and an owner-drawn check button. A scroll message goes to the
 * platform handler first and then to the grid control, which is told only the direction. The
 * button keeps its check flag itself and draws from it.
 */
#include "controls/auxgrid/GridParts.h"

#include "controls/auxgrid/GridControl.h"

namespace AuxGrid {

SizedWindow::SizedWindow(GridControl& grid) : TWindow(&grid), grid_(grid) {}

DEFINE_RESPONSE_TABLE1(SizedWindow, OWL::TWindow)
  EV_WM_SIZE,
END_RESPONSE_TABLE;

GridScrollBar::GridScrollBar(GridControl& grid, int id, bool horizontal)
    : TScrollBar(&grid, id, 0, 0, 0, 0, horizontal), grid_(grid) {}

DEFINE_RESPONSE_TABLE1(GridScrollBar, OWL::TScrollBar)
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;

void GridScrollBar::EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  TScrollBar::EvHScroll(scrollCode, thumbPos, scrollBar);
  grid_.ScrollBarMoved(false);
}

void GridScrollBar::EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  TScrollBar::EvVScroll(scrollCode, thumbPos, scrollBar);
  grid_.ScrollBarMoved(true);
}

CheckButton::CheckButton(OWL::TWindow* parent, int id, int x, int y, int width, int height)
    : TButton(parent, id, L"", x, y, width, height) {
  // The button type is a value, not a set of flags, so the old type is masked out first.
  Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

DEFINE_RESPONSE_TABLE1(CheckButton, OWL::TButton)
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

void CheckButton::SetChecked(bool checked) {
  checked_ = checked;
  Invalidate(false);
}

void CheckButton::EvLButtonUp(UINT, const OWL::TPoint& point) {
  // A click is a release inside the button that was pressed on it.
  const bool click = (SendMessage(BM_GETSTATE) & BST_PUSHED) && GetClientRect().Contains(point);
  // The pushed state is read before this call because the release handling resets it. BN_CLICKED
  // goes out during the call, so its handler still sees the old flag.
  DefaultProcessing();
  if (!click) return;
  SetChecked(!checked_);
  SendNotification(GetId(), kCheckToggledCode, GetHandle());
}

void CheckButton::DrawItem(const DRAWITEMSTRUCT& drawInfo) {
  OWL::TDC dc(drawInfo.hDC);
  OWL::TRect rect(drawInfo.rcItem);
  dc.FillRect(rect, OWL::TBrush(RGB(255, 255, 255)));
  dc.DrawFrameControl(rect, DFC_BUTTON, DFCS_BUTTONCHECK | (checked_ ? DFCS_CHECKED : 0));
}

}  // namespace AuxGrid
