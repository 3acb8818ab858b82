/*
 * Paints a small icon in place of a template's static control and explains the stored message on
 * mouse input. SetError stores the texts and shows or hides the window; mouse moves and clicks
 * then go by the bits of style_, either to OpenBalloon or to the timer run by tip_. SetupWindow
 * reduces style_ to one icon and one presentation bit before the icon's size is used to place the
 * window. Between mouse moves, trackingLeave_ and lastBalloonPoint_ limit how often leave tracking
 * is requested and a balloon is opened.
 */
#include "controls/ErrorProvider.h"

#include <cmath>

#include "controls/BalloonHelp.h"
#include "platform/atl/Window.h"
#include "resources/ImageIds.h"

namespace MVNControls {
namespace {

constexpr double kBalloonDistance = 3.0;  // pixels the pointer must move for a new balloon
constexpr int kBalloonTolerance = 3;      // pixels

OWL::TModule& ResourceModule() {
  // The binary that holds this code also holds its bitmaps.
  static OWL::TModule module(L"control library", ATL::CWindow::ModuleInstance(), /*addToList=*/false);
  return module;
}

}  // namespace

// Each chain tests its bits in order of precedence, so the first match wins. A style of 0 becomes
// 0x09 (error, balloon) and 0x18 becomes 0x11 (warning, balloon). The mask clears the six known
// bits before the chosen two are put in; higher bits pass through unchanged.
DWORD NormaliseErrorProviderStyle(DWORD style) {
  DWORD icon = (style & kErrIconWarning) ? kErrIconWarning
               : (style & kErrIconError) ? kErrIconError
               : (style & kErrIconInformation) ? kErrIconInformation
                                               : kErrIconError;
  DWORD presentation = (style & kErrBalloon) ? kErrBalloon
                       : (style & kErrDelayedTip) ? kErrDelayedTip
                       : (style & kErrNoPresentation) ? kErrNoPresentation
                                                      : kErrBalloon;
  return (style & ~DWORD(0x3F)) | icon | presentation;
}

// A template rectangle of (100, 50)-(120, 70) with a 12 x 12 icon gives (100, 58)-(112, 70).
OWL::TRect MarkerRect(const OWL::TRect& templateRect, const OWL::TSize& icon) {
  return OWL::TRect(templateRect.left, templateRect.bottom - icon.cy, templateRect.left + icon.cx, templateRect.bottom);
}

// The comparison is strict: a move of (3, 0) is exactly 3 pixels and opens nothing, while (3, 1)
// is about 3.16 and does.
bool MovedFarEnoughForBalloon(const OWL::TPoint& last, const OWL::TPoint& point) {
  double dx = point.x - last.x, dy = point.y - last.y;
  return std::sqrt(dx * dx + dy * dy) > kBalloonDistance;
}

DEFINE_RESPONSE_TABLE1(ErrorProvider, OWL::TStatic)
  OWL_MESSAGE_ENTRY(WM_PAINT, NoArgs, TWindow::EvPaint),  // through Paint, not the static's own
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_MBUTTONDOWN,
  EV_WM_RBUTTONDOWN,
  EV_WM_MOUSELEAVE,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

ErrorProvider::ErrorProvider(OWL::TWindow* parent, int controlId)
    : OWL::TStatic(parent, controlId, 0, nullptr),
      errorIcon_(new OWL::TBitmap(ResourceModule(), IDB_ERROR_MARKER)),
      warningIcon_(new OWL::TBitmap(ResourceModule(), IDB_WARNING_MARKER)),
      informationIcon_(new OWL::TBitmap(ResourceModule(), IDB_INFORMATION_MARKER)) {
  Attr.Style &= ~WS_VISIBLE;
  Attr.ExStyle |= WS_EX_TRANSPARENT;
}

ErrorProvider::~ErrorProvider() {
  // The tip is stopped while the window still exists, because its timer messages arrive at this
  // window.
  tip_.Stop(*this, true);
  Destroy();  // the window goes before the bitmaps it paints
  delete errorIcon_;
  delete warningIcon_;
  delete informationIcon_;
}

// The texts are replaced even when the marker is being hidden, so the handlers never work with
// those of an earlier call.
void ErrorProvider::SetError(const MVN::String& title, bool show, const MVN::String& message) {
  title_ = title;
  message_ = message;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void ErrorProvider::SetupWindow() {
  OWL::TWindow::SetupWindow();  // the plain window's set-up, not the static control's
  // A control made from the template keeps the template's styles: hidden and transparent
  // are applied to the window here.
  ShowWindow(SW_HIDE);
  ModifyExStyle(0, WS_EX_TRANSPARENT);
  // Without SS_NOTIFY a static control answers hit tests as transparent, and the mouse messages
  // would go to the parent instead of the handlers here.
  ModifyStyle(0, SS_NOTIFY);
  // This comes before IconSize, which reads the icon bits.
  style_ = NormaliseErrorProviderStyle(style_);
  OWL::TRect rect = GetWindowRect();
  // GetWindowRect gives screen coordinates, but a child window is moved in its parent's client
  // coordinates, so both corners are mapped first.
  HWND parent = GetParentH();
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  MoveWindow(MarkerRect(rect, IconSize()), true);
}

const OWL::TBitmap& ErrorProvider::Icon() const {
  if (style_ & kErrIconError) return *errorIcon_;
  if (style_ & kErrIconWarning) return *warningIcon_;
  return *informationIcon_;
}

OWL::TSize ErrorProvider::IconSize() const {
  return ((style_ & kErrIconInformation) ? informationIcon_ : errorIcon_)->Size();
}

void ErrorProvider::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
  OWL::TMemoryDC memory(dc);
  memory.SelectObject(Icon());
  OWL::TSize size = IconSize();
  // The icon's top left pixel names the colour to leave out, so the bitmaps need a background
  // pixel in that corner. If the transparent copy fails, the whole rectangle is copied, background
  // included.
  COLORREF transparent = memory.GetPixel(0, 0);
  if (!::TransparentBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, transparent))
    dc.BitBlt(0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
}

void ErrorProvider::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  // Windows drops a leave request once it has sent WM_MOUSELEAVE, so one request is made per visit
  // and EvMouseLeave clears the flag for the next one.
  if (!trackingLeave_) {
    TrackMouseLeave();
    trackingLeave_ = true;
  }
  // The distance is measured from where the last balloon was opened, not from the previous move,
  // so slow movement adds up until it passes the limit.
  if ((style_ & kErrBalloon) && MovedFarEnoughForBalloon(lastBalloonPoint_, point)) {
    lastBalloonPoint_ = point;
    OpenBalloon();
  }
  if (style_ & kErrDelayedTip) StartTipTimer();
  OWL::TStatic::EvMouseMove(modKeys, point);
}

// A click opens the balloon without the distance test, so it works with the pointer at rest, and
// it leaves lastBalloonPoint_ as it was.
void ErrorProvider::Press() {
  if (style_ & kErrBalloon) OpenBalloon();
  if (style_ & kErrDelayedTip) StartTipTimer();
}

void ErrorProvider::EvLButtonDown(UINT, const OWL::TPoint&) {
  Press();
  // The test is needed because calling an empty boost::function throws.
  if (clickCallback_) clickCallback_();
}

void ErrorProvider::EvMButtonDown(UINT, const OWL::TPoint&) { Press(); }
void ErrorProvider::EvRButtonDown(UINT, const OWL::TPoint&) { Press(); }

void ErrorProvider::EvMouseLeave() {
  if (style_ & kErrDelayedTip) tip_.Stop(*this, true);
  trackingLeave_ = false;
}

// Moves call this again and again; it does nothing once the tip is shown or while there is no text
// for it.
void ErrorProvider::StartTipTimer() {
  if (!tip_.Shown() && !message_.IsEmpty()) tip_.Start(*this);
}

// The message is tested again because SetError may have emptied it after the timer was started.
void ErrorProvider::EvTimer(UINT) {
  if (!message_.IsEmpty()) tip_.Tick(*this, message_, (style_ & kErrDelayedTip) != 0);
}

void ErrorProvider::OpenBalloon() {
  // The balloon deletes itself when it closes; one whose window cannot be made is deleted
  // here, since it would never get the message that deletes it.
  auto* balloon = new WTL::CBalloonHelp;
  balloon->SetAnchorCentre(GetHandle());
  balloon->mouseMoveTolerance = kBalloonTolerance;
  balloon->SetIcon((style_ & kErrIconInformation) ? IDI_INFORMATION : IDI_WARNING);
  if (!balloon->LaunchBalloon(message_, GetHandle(), title_)) delete balloon;
}

}  // namespace MVNControls
