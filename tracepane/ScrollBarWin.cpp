/*
 * Wraps a horizontal scroll-bar control so that a data pane can work it through a plain interface.
 * Numbers go from the pane to the control, and the user's scrolling goes back to the pane through
 * EvHScroll. Both SetScrollInfo overloads end in the reference one, so its window check covers
 * them both.
 */
#include "tracepane/ScrollBarWin.h"

#include "foundation/ComEntry.h"
#include "tracepane/DataPane.h"

namespace KymoDraw {

ScrollBarWin::ScrollBarWin(OWL::TWindow* parent, DataPane& owner)
    : PaneControlWindow(parent, kControlId, 0, 0, 0, 0, true), owner_(owner) {
  // Keeps the bar out of the parent's Tab order.
  Attr.Style &= ~(WS_GROUP | WS_TABSTOP);
}

DEFINE_RESPONSE_TABLE1(ScrollBarWin, OWL::TScrollBar)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

int ScrollBarWin::GetPosition() { return TScrollBar::GetPosition(); }

void ScrollBarWin::SetPosition(int position, bool redraw) { TScrollBar::SetPosition(position, redraw); }

void ScrollBarWin::GetScrollInfo(SCROLLINFO* info) { TScrollBar::GetScrollInfo(*info, info->fMask); }

void ScrollBarWin::SetScrollInfo(SCROLLINFO* info, bool redraw) { SetScrollInfo(*info, redraw); }

void ScrollBarWin::SetScrollInfo(SCROLLINFO& info, bool redraw) {
  if (GetHandle()) TScrollBar::SetScrollInfo(info, redraw);
}

void ScrollBarWin::SetPageMagnitude(int magnitude) {
  if (GetHandle()) TScrollBar::SetPageMagnitude(magnitude);
}

void ScrollBarWin::Invalidate() { TScrollBar::Invalidate(false); }

void ScrollBarWin::EvHScroll(UINT scrollCode, UINT, HWND) {
  MVN::GuardedCall([&] { owner_.ScrollRequest(scrollCode); });
}

}  // namespace KymoDraw
