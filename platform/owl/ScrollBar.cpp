/*
 * Drives a scroll-bar control from its scroll messages and filters out settings that would change
 * nothing. Both message handlers end in DispatchCode, which picks an SB virtual; the stepping
 * defaults read the current position, add or subtract a magnitude and hand the result to
 * SetPosition. Range, position and combined settings are first compared with what the control
 * holds. rangeSet_ records that a range was given, so that SetupWindow does not put its default
 * over it.
 */
#include "platform/owl/ScrollBar.h"

namespace OWL {

namespace {

// The range of a bar that nobody gave one.
constexpr int defaultMinimum = 0;
constexpr int defaultMaximum = 100;

}  // namespace

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int width, int height, bool isHorizontal,
                       TModule* module)
    : TControl(parent, id, nullptr, x, y, width, height, module) {
  Attr.Style |= isHorizontal ? SBS_HORZ : SBS_VERT;
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

DEFINE_RESPONSE_TABLE1(TScrollBar, TControl)
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;

void TScrollBar::SetupWindow() {
  TControl::SetupWindow();
  // A bar flagged wfFromResource keeps whatever range it has, since none is set for it here.
  if (!rangeSet_ && !IsFlagSet(wfFromResource)) SetRange(defaultMinimum, defaultMaximum, false);
}

void TScrollBar::GetRange(int& minimum, int& maximum) const {
  minimum = maximum = 0;
  ::GetScrollRange(GetHandle(), SB_CTL, &minimum, &maximum);
}

// A setting the bar holds already is not given again: it would change nothing, but costs Wine
// a round trip to its server and a look at its display settings, and a grid's layout gives
// its bars their settings each time it runs.
void TScrollBar::SetRange(int minimum, int maximum, bool redraw) {
  // Marked before the comparison, so that asking for the range already held still counts as giving
  // one.
  rangeSet_ = true;
  SCROLLINFO held = {};
  if (GetScrollInfo(held, SIF_RANGE) && held.nMin == minimum && held.nMax == maximum) return;
  ::SetScrollRange(GetHandle(), SB_CTL, minimum, maximum, redraw);
}

int TScrollBar::GetPosition() const { return ::GetScrollPos(GetHandle(), SB_CTL); }

void TScrollBar::SetPosition(int position, bool redraw) {
  SCROLLINFO held = {};
  if (GetScrollInfo(held, SIF_POS) && held.nPos == position) return;
  ::SetScrollPos(GetHandle(), SB_CTL, position, redraw);
}

bool TScrollBar::GetScrollInfo(SCROLLINFO& info, UINT mask) const {
  info.cbSize = sizeof info;
  info.fMask = mask;
  return ::GetScrollInfo(GetHandle(), SB_CTL, &info) != FALSE;
}

void TScrollBar::SetScrollInfo(SCROLLINFO& info, bool redraw) {
  info.cbSize = sizeof info;
  if (info.fMask & SIF_RANGE) rangeSet_ = true;
  SCROLLINFO held = {};
  const UINT asked = info.fMask & (SIF_RANGE | SIF_PAGE | SIF_POS);
  // The call is skipped only if everything asked for can be compared: SIF_DISABLENOSCROLL, or a
  // bit other than range, page, position and SIF_TRACKPOS, forces it. With SIF_RANGE | SIF_POS,
  // equal nMin, nMax and nPos return early, whatever nPage holds.
  if (asked && !(info.fMask & SIF_DISABLENOSCROLL) && asked == (info.fMask & ~SIF_TRACKPOS) &&
      GetScrollInfo(held, asked) && (!(asked & SIF_RANGE) || (held.nMin == info.nMin && held.nMax == info.nMax)) &&
      (!(asked & SIF_PAGE) || held.nPage == info.nPage) && (!(asked & SIF_POS) || held.nPos == info.nPos))
    return;
  ::SetScrollInfo(GetHandle(), SB_CTL, &info, redraw);
}

void TScrollBar::SetPageMagnitude(int magnitude) {
  PageMagnitude = magnitude;
  SCROLLINFO info = {};
  info.fMask = SIF_PAGE;
  // nPage is unsigned, so a negative magnitude is sent as 0 rather than as a huge page;
  // PageMagnitude itself keeps the negative value.
  info.nPage = static_cast<UINT>(magnitude > 0 ? magnitude : 0);
  SetScrollInfo(info, true);
}

// Nothing is clamped here: at position 0 with LineMagnitude 1 the request is -1, and the system
// holds it to the range.
void TScrollBar::SBLineUp() { SetPosition(GetPosition() - LineMagnitude); }
void TScrollBar::SBLineDown() { SetPosition(GetPosition() + LineMagnitude); }
void TScrollBar::SBPageUp() { SetPosition(GetPosition() - PageMagnitude); }
void TScrollBar::SBPageDown() { SetPosition(GetPosition() + PageMagnitude); }
void TScrollBar::SBThumbPosition(int thumbPos) { SetPosition(thumbPos); }
void TScrollBar::SBThumbTrack(int thumbPos) { SetPosition(thumbPos); }

void TScrollBar::SBTop() {
  int minimum, maximum;
  GetRange(minimum, maximum);
  SetPosition(minimum);
}

void TScrollBar::SBBottom() {
  int minimum, maximum;
  GetRange(minimum, maximum);
  // Asks for the maximum itself; with a range of 0 to 100 and a page of 10, the system stops the
  // thumb at 100 - 9 = 91.
  SetPosition(maximum);
}

void TScrollBar::SBEndScroll() {}

void TScrollBar::EvHScroll(UINT scrollCode, UINT thumbPos, HWND) {
  DispatchCode(scrollCode, static_cast<int>(thumbPos));
}

void TScrollBar::EvVScroll(UINT scrollCode, UINT thumbPos, HWND) {
  DispatchCode(scrollCode, static_cast<int>(thumbPos));
}

void TScrollBar::DispatchCode(UINT scrollCode, int thumbPos) {
  switch (scrollCode) {  // SB_LINELEFT and the other horizontal codes have the same values
    case SB_LINEUP: SBLineUp(); break;
    case SB_LINEDOWN: SBLineDown(); break;
    case SB_PAGEUP: SBPageUp(); break;
    case SB_PAGEDOWN: SBPageDown(); break;
    case SB_THUMBPOSITION: SBThumbPosition(thumbPos); break;
    case SB_THUMBTRACK: SBThumbTrack(thumbPos); break;
    case SB_TOP: SBTop(); break;
    case SB_BOTTOM: SBBottom(); break;
    case SB_ENDSCROLL: SBEndScroll(); break;
    default: break;
  }
}

}  // namespace OWL
