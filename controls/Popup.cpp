/*
 * Shows a short text in a small window that never takes the focus. The constructor does all the
 * work: it measures the wrapped text, derives the window size and creates the window, whose setup
 * then moves it into the monitor's work area. Painting uses the same font as measuring, so lines
 * break where they were measured.
 */
#include "controls/Popup.h"

#include <algorithm>

#include "hostbinding/framework/FrameworkAccess.h"
#include "platform/zef/include/ZefFramework.h"

namespace MVN {
namespace {

constexpr int kWrapWidth = 300;      // pixels: where the text wraps
constexpr int kOriginOffset = 2;     // pixels right of and below the caller's point
constexpr int kRightMargin = 10;     // pixels kept free at the work area's right edge
constexpr int kAboveGap = 3;         // pixels between the point and a tip placed above it
constexpr UINT kMeasureFormat = DT_CALCRECT | DT_WORDBREAK;

ZEF::IHostOptionStore* optionStore = nullptr;

}  // namespace

// With a work area ending at (1920, 1040), a 105 by 20 window at (1900, 1030) goes to x = 1920 -
// 105 - 10 = 1805 and, since 1050 is below the bottom, to y = 1030 - 20 - 3 = 1007.
OWL::TPoint PlacePopup(const OWL::TPoint& origin, const OWL::TSize& size, const OWL::TRect& workArea) {
  OWL::TPoint place(std::min<int>(origin.x, workArea.right - size.cx - kRightMargin), origin.y);
  if (origin.y + size.cy > workArea.bottom) place.y = origin.y - size.cy - kAboveGap;
  return place;
}

OWL::TSize PopupSizeForText(const OWL::TRect& measured) {
  return OWL::TSize(measured.Width() + 5, measured.Height() + 2);
}

DEFINE_RESPONSE_TABLE1(Popup, OWL::TWindow)
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

Popup::Popup(OWL::TWindow* parent, const OWL::TPoint& point, const String& text)
    : OWL::TWindow(parent), text_(text), font_(new OWL::TGadgetWindowFont2),
      origin_(point.x + kOriginOffset, point.y + kOriginOffset) {
  Attr.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
  DisableAutoCreate();
  OWL::TRect measured(0, 0, kWrapWidth, 0);
  {
    OWL::TScreenDC dc;
    dc.SelectObject(*font_);
    dc.DrawText(text_, -1, measured, kMeasureFormat);
  }
  OWL::TSize size = PopupSizeForText(measured);
  Attr.X = origin_.x;
  Attr.Y = origin_.y;
  Attr.W = size.cx;
  Attr.H = size.cy;
  // Must come last, since the window's setup and painting use the origin, text and font set above.
  Create();
}

Popup::~Popup() {
  Destroy();  // before the font goes, which the window may still paint with
  delete font_;
}

bool Popup::Create() {
  bool created = OWL::TWindow::Create();
  // SW_SHOWNOACTIVATE leaves the focus where the user is working.
  if (created && IsHostApplicationVisible()) ShowWindow(SW_SHOWNOACTIVATE);
  return created;
}

void Popup::SetupWindow() {
  OWL::TWindow::SetupWindow();
  OWL::TRect window = GetWindowRect();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Without monitor information the window stays at the unadjusted origin.
  if (!::GetMonitorInfoW(::MonitorFromPoint(origin_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  OWL::TPoint place = PlacePopup(origin_, window.Size(), OWL::TRect(monitor.rcWork));
  MoveWindow(place.x, place.y, window.Width(), window.Height(), true);
}

void Popup::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
  OWL::TRect rect = GetClientRect();
  dc.SelectObject(*font_);
  dc.SetBkColor(kPopupBackground);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  // Shifting both sides by one pixel indents the text but keeps the width, so the wrapping does
  // not change.
  rect.left += 1;
  rect.right += 1;
  dc.DrawText(text_, -1, rect, DT_WORDBREAK);
  dc.RestoreFont();
}

bool Popup::EvEraseBkgnd(HDC dc) {
  // ETO_OPAQUE with an empty string fills the rectangle in the background colour without needing a
  // brush.
  OWL::TRect rect = GetClientRect();
  ::SetBkColor(dc, kPopupBackground);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
  return true;
}

bool IsHostApplicationVisible() {
  if (!optionStore) {
    if (ZEF::IHostApplication* application = GetHostApplication()) {
      if (SUCCEEDED(application->GetOptionStore(&optionStore)) && optionStore) {
        optionStore->Release();  // kept without a reference: the host keeps the store alive
      } else {
        optionStore = nullptr;
      }
    }
  }
  // Starts as visible, so without a store the answer is true.
  BYTE visible = 1;
  if (optionStore) optionStore->QueryBoolOption(String(L"mvn\\application\\visible").Interface(), &visible);
  return visible != 0;
}

}  // namespace MVN
