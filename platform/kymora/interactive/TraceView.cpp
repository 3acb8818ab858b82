/*
 * Draws a recording's channels as strips over a shared time axis and turns mouse, keys and scroll
 * bar into selection, zoom and scrolling. Nearly everything hangs on two values, left_ (the time
 * at the strips' left edge) and compression_ (samples per pixel): XOfTime and TimeOfX convert
 * through them, and the painting methods read them afresh. Whatever changes them updates the
 * scroll bar and invalidates the window, and the drawing follows at WM_PAINT. Refresh compares a
 * snapshot of the recording and the host's view with the last one seen, and while following_ is
 * set, new data moves the view to the end.
 */
#include "platform/kymora/interactive/TraceView.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kymora/BatchOptions.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostWindows.h"

namespace Kymora {

namespace {

using ZefStandIn::HostRecording;

// The layout, in pixels: the margin left of the strips (titles and ranges), the time axis
// below them, the gap between strips.
constexpr int kMargin = 96;
constexpr int kAxisHeight = 26;
constexpr int kStripGap = 4;
constexpr int kTickLength = 5;
// Time labels stand at least this far apart.
constexpr int kLabelSpacing = 80;
// Share of the data's extent added above and below when a range is fitted.
constexpr double kFitMargin = 0.05;
// The last step ZoomOut and the opening zoom can reach; itself one of the 1, 2, 5 steps.
constexpr long long kLargestCompression = 1000000;

constexpr COLORREF kTraceColour = RGB(0, 0, 0);
constexpr COLORREF kBoundaryColour = RGB(128, 128, 128);
constexpr COLORREF kSelectionColour = RGB(200, 220, 255);
constexpr COLORREF kStripBorder = RGB(160, 160, 160);
// The highlighted comment: its band's half width and its mark's pen width, in pixels.
constexpr int kHighlightHalfWidth = 4;
constexpr int kHighlightPenWidth = 3;
// Comment texts take at most this many lines at the top of a strip, and no more than a
// share of it (1 / this), so that the trace below stays clear of them.
constexpr int kMostCommentLines = 4;
// A strip with room for 7 lines gives 7 / 3 = 2 of them to comments; one with room for 30 gives 4,
// the most allowed.
constexpr int kCommentShareOfStrip = 3;
// The tip of the comments under the mouse: how near a mark the mouse is, in pixels, the tip's
// widest line and its offset from the mouse.
constexpr int kTipReach = 3;
constexpr int kTipWidth = 480;
constexpr int kTipOffset = 16;

// Strip-menu items.
enum : UINT { kFitRange = 1, kWidenRange, kNarrowRange };

// The compression after or before c in 1, 2, 5, 10, 20, 50, ...
long long NextCompression(long long c) {
  // The decade is the largest power of ten not above c, and step is c's leading digit: 20 has
  // decade 10 and step 2, so 50 follows; 50 has step 5, so 100 follows.
  long long decade = 1;
  while (decade * 10 <= c) decade *= 10;
  long long step = c / decade;
  return step < 2 ? 2 * decade : step < 5 ? 5 * decade : 10 * decade;
}
long long PreviousCompression(long long c) {
  if (c <= 1) return 1;
  // Here the decade stays strictly below c, so that a power of ten steps down into the decade
  // before it: 100 has decade 10 and step 10, which gives 50. The division rounds up, so a value
  // between two steps goes to the step just under it: 30 gives 20.
  long long decade = 1;
  while (decade * 10 < c) decade *= 10;
  long long step = (c + decade - 1) / decade;
  return step > 5 ? 5 * decade : step > 2 ? 2 * decade : decade;
}

std::wstring NumberText(double value) {
  wchar_t text[32];
  // Four significant digits keep a label narrow enough for the margin: 0.123456 shows as 0.1235
  // and 100000 as 1e+05.
  std::swprintf(text, 32, L"%.4g", value);
  return text;
}

// A tick step of 1, 2 or 5 times a power of ten, at least minimum.
double NiceStep(double minimum) {
  // Written as a negation so that NaN is caught along with zero and negative values; the logarithm
  // below needs a positive number.
  if (!(minimum > 0)) return 1;
  double decade = std::pow(10.0, std::floor(std::log10(minimum)));
  // For a minimum of 1.6 the decade is 1 and the step 2; for 0.8 the decade is 0.1 and only the
  // factor 10 reaches far enough, giving 1.
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * decade >= minimum) return factor * decade;
  return 10 * decade;
}

// A GDI object selected into a device context for one scope.
class Selected {
 public:
  // Takes over the object and deletes it at the end of the scope, so hand it one made for this
  // use, such as a fresh pen. The destructor puts the previous object back first, because GDI does
  // not delete a pen that is still selected. A copy would delete the object twice, hence no
  // copying.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(::SelectObject(dc, object)) {}
  ~Selected() {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

void FillArea(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &area, brush);
  ::DeleteObject(brush);
}

}  // namespace

// Anything that should make Refresh redraw the view has to be filled in by Take and compared here;
// a field left out of either goes unnoticed.
bool TraceView::Snapshot::operator==(const Snapshot& other) const {
  return start.sample == other.start.sample && start.record == other.start.record &&
         end.sample == other.end.sample && end.record == other.end.record && comments == other.comments &&
         dataVersion == other.dataVersion && records == other.records && lastLength == other.lastLength &&
         scrolls == other.scrolls;
}

TraceView::TraceView(HWND parent, ZefStandIn::HostFileChain& chain) : chain_(chain) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  // The class is registered once for the program; later views find it there. It has no background
  // brush, since Paint fills the whole area itself.
  if (!::GetClassInfoW(instance, kClassName, &windowClass)) {
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassW(&windowClass);
  }
  const std::string& source = chain.Recording().Data().source;
  std::wstring title = L"Kymo View - " + Wide(source.substr(source.find_last_of("\\/") + 1));
  frame_ = ZefStandIn::CreateFrameWindow(parent, title.c_str());
  RECT area;
  ::GetClientRect(frame_, &area);
  // Messages reach Handle while this call still runs: Procedure stores the object and window_ from
  // the first of them, and WM_SIZE already updates the scroll bar through chain_.
  window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 0, 0, area.right, area.bottom,
                              frame_, nullptr, instance, this);
  // A view opens showing the whole first record when it fits, else ten seconds.
  for (LONG channel = 0; channel < chain.Recording().ChannelCount(); ++channel) FitRange(channel);
  // At least one pixel wide, or the loop below would see no gain from a higher compression and run
  // on to the largest one.
  const int width = std::max(1L, StripRect(0).right - StripRect(0).left);
  const double interval = chain.Recording().RecordCount() ? chain.Recording().Data().records[0].sampleInterval : 1;
  const double shown = std::min(Duration(), 10.0);
  // Zooms out until the strip's width covers the recording, or ten seconds of a longer one. With 1
  // ms samples and 600 pixels, compression 10 shows 6 s, which is too little for ten; 20 shows 12
  // s and stands.
  while (compression_ < kLargestCompression && compression_ * interval * width < shown)
    compression_ = NextCompression(compression_);
  chain_.View().SetCompression(Compression());
  // Taken as the starting point, so that the first Refresh reacts only to what changes after the
  // opening.
  seen_ = Take();
  UpdateScrollBar();
}

TraceView::~TraceView() {
  if (tip_) ::DestroyWindow(tip_);
  // The window must forget the object before it is destroyed: the messages sent during its
  // destruction then get the default handling instead of reaching members that are going away.
  // IsWindow covers a frame that was closed earlier, taking its child with it.
  if (::IsWindow(window_)) ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (::IsWindow(frame_)) ::DestroyWindow(frame_);
}

LRESULT CALLBACK TraceView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* view = reinterpret_cast<TraceView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!view) return ::DefWindowProcW(window, message, wParam, lParam);
  // Set from the first message on, because Handle and the methods under it use window_ before
  // CreateWindowExW has returned it.
  if (!view->window_) view->window_ = window;
  try {
    // An exception must not leave a window procedure, since the system's code lies between it and
    // the program's message loop.
    return view->Handle(message, wParam, lParam);
  } catch (...) {
    // Nothing the view draws or computes is worth ending the program for.
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT TraceView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      RECT area;
      ::GetClientRect(window_, &area);
      // Drawn off screen, then copied: the strips do not flicker while the user drags.
      HDC memory = ::CreateCompatibleDC(dc);
      // Made to match the window's dc, not the memory one: a new memory dc holds a one-pixel
      // monochrome bitmap, and a bitmap compatible with it would have no colours. The bitmap is at
      // least one pixel each way, even when the client area is empty.
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max(1L, area.right), std::max(1L, area.bottom));
      HGDIOBJ previous = ::SelectObject(memory, bitmap);
      Paint(memory, area);
      ::BitBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, previous);
      ::DeleteObject(bitmap);
      ::DeleteDC(memory);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT area;
      ::GetClientRect(window_, &area);
      // The caller brings its own dc, so the view draws straight into it, without the bitmap of
      // WM_PAINT.
      Paint(reinterpret_cast<HDC>(wParam), area);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing as done: Paint covers the whole area, and an erase before it would
      // flicker.
      return 1;
    case WM_SIZE:
      UpdateScrollBar();
      return 0;
    case WM_HSCROLL:
      Scroll(wParam);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(window_);
      ::SetCapture(window_);
      // With the mouse captured, moves outside the window still arrive, and a drag can run past
      // either edge. The coordinates are read as signed values for that reason: left of the window
      // they are negative.
      dragging_ = true;
      DragTo(GET_X_LPARAM(lParam), true, (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) DragTo(GET_X_LPARAM(lParam), false, false);
      ShowTip({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSELEAVE:
      // A point left of the margin has no comments, so this hides the tip.
      ShowTip({-1, -1});
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) DragTo(GET_X_LPARAM(lParam), false, false);
      // Cleared before the capture is released, which itself sends WM_CAPTURECHANGED. That message
      // also ends a drag when another window takes the capture before the button is up.
      dragging_ = false;
      ::ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_RBUTTONUP: {
      LONG channel = StripAt(GET_Y_LPARAM(lParam));
      POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(window_, &screen);
      if (channel >= 0) ShowStripMenu(channel, screen);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_ADD:
        case VK_OEM_PLUS:
          ZoomIn();
          return 0;
        case VK_SUBTRACT:
        case VK_OEM_MINUS:
          ZoomOut();
          return 0;
        case VK_LEFT:
          // The keys go through the same requests as the scroll bar, so limits and following work
          // alike for both.
          Scroll(SB_LINELEFT);
          return 0;
        case VK_RIGHT:
          Scroll(SB_LINERIGHT);
          return 0;
        case VK_PRIOR:
          Scroll(SB_PAGELEFT);
          return 0;
        case VK_NEXT:
          Scroll(SB_PAGERIGHT);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

double TraceView::SecondsPerPixel() const {
  const HostRecording& recording = chain_.Recording();
  // The first record's interval sets the scale for the whole view. Records sampled at another rate
  // are drawn on the same axis, with more or fewer samples to a pixel. Without records one sample
  // counts as one second, which keeps the scale from being zero.
  double interval = recording.RecordCount() ? recording.Data().records[0].sampleInterval : 1;
  return compression_ * interval;
}

double TraceView::Duration() const {
  const HostRecording& recording = chain_.Recording();
  double end = 0;
  // The end of the record that reaches farthest, counted from time 0, so pauses between records
  // are part of it; 0 without records.
  for (LONG r = 0; r < recording.RecordCount(); ++r) {
    const auto& record = recording.Data().records[r];
    end = std::max(end, record.startTime + record.Length() * record.sampleInterval);
  }
  return end;
}

RECT TraceView::StripRect(LONG channel) const {
  RECT area = {};
  if (window_) ::GetClientRect(window_, &area);
  // Counts at least one channel: StripRect(0) gives the time scale its width even for a recording
  // without channels, and the division needs a divisor.
  const LONG channels = std::max(1L, chain_.Recording().ChannelCount());
  // A client height of 426 with 4 channels gives (426 - 26) / 4 = 100 pixels each, so channel 1
  // runs from 102 to 198. Pixels left over by the division stay empty above the axis.
  const int height = std::max(1, static_cast<int>((area.bottom - kAxisHeight) / channels));
  RECT strip = {kMargin, static_cast<LONG>(channel * height + kStripGap / 2), std::max<LONG>(kMargin + 1, area.right),
                static_cast<LONG>((channel + 1) * height - kStripGap / 2)};
  return strip;
}

LONG TraceView::StripAt(int y) const {
  for (LONG channel = 0; channel < chain_.Recording().ChannelCount(); ++channel) {
    RECT strip = StripRect(channel);
    // Each strip is stretched by the gap on both sides, so a click between two strips still finds
    // one. Where the stretched areas overlap, the upper strip wins.
    if (y >= strip.top - kStripGap && y < strip.bottom + kStripGap) return channel;
  }
  return -1;
}

int TraceView::XOfTime(double seconds) const {
  double x = kMargin + (seconds - left_) / SecondsPerPixel();
  // Limited before the cast, as a far-off time at a strong zoom would not fit an int. Times out of
  // view still come out beyond the edge on their own side, so callers can compare the result with
  // the strip.
  return static_cast<int>(std::floor(std::clamp(x, -1e6, 1e6)));
}

// Gives the time at the pixel's left edge. An x in the margin gives a time before left_, possibly
// below 0; PositionOf brings that back into a record.
double TraceView::TimeOfX(int x) const { return left_ + (x - kMargin) * SecondsPerPixel(); }

void TraceView::RangeOf(LONG channel, double& top, double& bottom) const {
  auto& recording = const_cast<HostRecording&>(chain_.Recording());
  // A range of equal ends is replaced along with a failed call, because YOfValue divides by top -
  // bottom. A top below the bottom is let through and turns the trace upside down.
  if (recording.GetDisplayRange(channel, 0, &top, &bottom) != S_OK || !(top != bottom)) {
    top = 1;
    bottom = -1;
  }
}

int TraceView::YOfValue(LONG channel, double value) const {
  RECT strip = StripRect(channel);
  double top, bottom;
  RangeOf(channel, top, bottom);
  double share = (value - bottom) / (top - bottom);
  // The bottom value falls on the strip's last pixel row, the top value on its first. In a strip
  // from 102 to 198 with range 1 to -1, value 0 lies at 197 - 0.5 * 95 = 149.5, rounded to 150.
  // Values outside the range land outside the strip, and PaintStrip clips them.
  double y = strip.bottom - 1 - share * (strip.bottom - 1 - strip.top);
  return static_cast<int>(std::lround(std::clamp(y, -1e6, 1e6)));
}

double TraceView::TimeOf(const ZEF::SamplePosition& position) const {
  const HostRecording& recording = chain_.Recording();
  // A position in no record counts as time 0. The sample is not checked, so the place just past a
  // record's last sample has a time too, as PositionOf can return it.
  if (position.record < 0 || position.record >= recording.RecordCount()) return 0;
  const auto& record = recording.Data().records[position.record];
  return record.startTime + position.sample * record.sampleInterval;
}

ZEF::SamplePosition TraceView::PositionOf(double seconds) const {
  const HostRecording& recording = chain_.Recording();
  LONG chosen = 0;
  // Takes the last record that starts at or before the time. A time before them all stays with
  // record 0, and one in a pause belongs to the record before it.
  for (LONG r = 0; r < recording.RecordCount(); ++r)
    if (recording.Data().records[r].startTime <= seconds) chosen = r;
  if (recording.RecordCount() == 0) return {0, 0};
  const auto& record = recording.Data().records[chosen];
  // Rounds to the nearest sample: in a record starting at 2 s with 10 ms samples, 2.037 s gives
  // floor(3.7 + 0.5) = 4. The clamp allows the record's full length, one past the last sample, so
  // a selection can take in the whole record.
  double sample = std::floor((seconds - record.startTime) / record.sampleInterval + 0.5);
  sample = std::clamp(sample, 0.0, static_cast<double>(record.Length()));
  return {static_cast<LONG>(sample), chosen};
}

void TraceView::FitRange(LONG channel) {
  HostRecording& recording = chain_.Recording();
  // Starting from the wrong way round, low stays above high when no finite sample turns up; the
  // check after the loop then falls back to -1 and 1.
  float low = INFINITY, high = -INFINITY;
  for (LONG r = 0; r < recording.RecordCount(); ++r)
    if (const std::vector<float>* samples = recording.Samples(r, channel))
      for (float value : *samples)
        if (std::isfinite(value)) {
          low = std::min(low, value);
          high = std::max(high, value);
        }
  if (!(low <= high)) {
    low = -1;
    high = 1;
  }
  // A flat signal has no extent, so its own size stands in, and at least 1: all samples at 5 give
  // 5 +/- 0.05 * 5, a range of 5.25 to 4.75. Without this the range would have equal ends.
  double extent = high > low ? high - low : std::max(1.0, std::fabs(static_cast<double>(high)));
  recording.SetDisplayRange(channel, high + kFitMargin * extent, low - kFitMargin * extent);
  if (window_) ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::ZoomIn() {
  // Read before the compression changes, since TimeOfX depends on it; the same time is then put
  // back in the middle. A view that follows the newest data keeps to the end instead.
  double centre = TimeOfX((StripRect(0).left + StripRect(0).right) / 2);
  compression_ = PreviousCompression(compression_);
  chain_.View().SetCompression(Compression());
  if (following_)
    ShowEnd();
  else
    CentreOn(centre);
}

void TraceView::ZoomOut() {
  double centre = TimeOfX((StripRect(0).left + StripRect(0).right) / 2);
  if (compression_ < kLargestCompression) compression_ = NextCompression(compression_);
  chain_.View().SetCompression(Compression());
  if (following_)
    ShowEnd();
  else
    CentreOn(centre);
}

void TraceView::CentreOn(double seconds) {
  RECT strip = StripRect(0);
  double half = (strip.right - strip.left) / 2.0 * SecondsPerPixel();
  // The view never starts before time 0, so an early time comes to stand left of the middle.
  // following_ stays as it was.
  left_ = std::max(0.0, seconds - half);
  UpdateScrollBar();
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::FollowNewest() {
  following_ = true;
  ShowEnd();
}

void TraceView::ShowEnd() {
  RECT strip = StripRect(0);
  // Puts the end of the data at the strips' right edge; a recording shorter than the view starts
  // at the left, from 0.
  left_ = std::max(0.0, Duration() - (strip.right - strip.left) * SecondsPerPixel());
  UpdateScrollBar();
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::UpdateScrollBar() {
  if (!window_) return;
  RECT strip = StripRect(0);
  const double perPixel = SecondsPerPixel();
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys the bar out when everything fits; removing it would change the
  // client height and with it the strips.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // The bar counts in pixels at the present zoom, so every change of zoom has to set it anew. Long
  // recordings at a strong zoom are held to 2e9, within an int.
  info.nMax = static_cast<int>(std::min(Duration() / perPixel, 2e9));
  info.nPage = static_cast<UINT>(std::max(1L, strip.right - strip.left));
  info.nPos = static_cast<int>(std::min(left_ / perPixel, 2e9));
  ::SetScrollInfo(window_, SB_HORZ, &info, TRUE);
}

void TraceView::Scroll(WPARAM request) {
  RECT strip = StripRect(0);
  const int page = std::max(1L, strip.right - strip.left);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(window_, SB_HORZ, &info);
  // Kept in 64 bits, so that adding a page near the top of the int range cannot overflow.
  long long position = info.nPos;
  switch (LOWORD(request)) {
    case SB_LINELEFT: position -= page / 10; break;
    case SB_LINERIGHT: position += page / 10; break;
    case SB_PAGELEFT: position -= page; break;
    case SB_PAGERIGHT: position += page; break;
    case SB_LEFT: position = 0; break;
    case SB_RIGHT: position = info.nMax; break;
    case SB_THUMBTRACK:
    // The thumb is read from nTrackPos, which has 32 bits; the position in the message itself has
    // only 16.
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    // Other requests, among them SB_ENDSCROLL at the end of each action, leave position and
    // following as they are.
    default: return;
  }
  // The farthest position a page of this size allows: with nMax 5000 and a page of 1000 it is
  // 4001. A page right from 3500 gives 4500, is held to 4001 and so turns following on. When
  // everything fits, last is 0 and any scroll leaves the view following.
  const long long last = std::max<long long>(0, info.nMax - page + 1);
  position = std::clamp<long long>(position, 0, last);
  // Away from the end the user reads what is there; back at the end the view follows again.
  following_ = position == last;
  left_ = position * SecondsPerPixel();
  UpdateScrollBar();
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::DragTo(int x, bool start, bool extend) {
  ZefStandIn::HostView& view = chain_.View();
  ZEF::SamplePosition here = PositionOf(TimeOfX(x));
  // The anchor stays put for the whole drag while the other end follows the mouse; only the button
  // press sets it.
  if (start && !extend) anchor_ = here;
  if (start && extend) {
    // Shift extends the selection from its end farther from the click.
    ZEF::SamplePosition from = view.SelectionStart(), to = view.SelectionEnd();
    double t = TimeOf(here);
    // With 2 s to 6 s selected, a shift click at 5 s is farther from 2 s, so that end holds and
    // the selection becomes 2 s to 5 s.
    anchor_ = std::fabs(t - TimeOf(from)) > std::fabs(t - TimeOf(to)) ? from : to;
  }
  // A drag to the left puts the mouse before the anchor; the two are swapped so that the
  // selection's start is never later than its end.
  bool anchorFirst = TimeOf(anchor_) <= TimeOf(here);
  view.Select(anchorFirst ? anchor_ : here, anchorFirst ? here : anchor_);
  // The view's own change is noted as seen, so the next Refresh does not take the new selection
  // for news.
  seen_ = Take();
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::ShowStripMenu(LONG channel, POINT screen) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kFitRange, L"&Fit Range to Data");
  ::AppendMenuW(menu, MF_STRING, kWidenRange, L"&Widen Range");
  ::AppendMenuW(menu, MF_STRING, kNarrowRange, L"&Narrow Range");
  // Returns the chosen item's id, or 0 when the menu is dismissed, in which case none of the cases
  // below applies. Messages are handled while the menu is open, so the range is read only
  // afterwards.
  UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr);
  ::DestroyMenu(menu);
  double top, bottom;
  RangeOf(channel, top, bottom);
  // half keeps its sign, so an inverted range stays inverted. From 1 to -1, widening gives 2 to -2
  // and narrowing 0.5 to -0.5, both around the same middle.
  double middle = (top + bottom) / 2, half = (top - bottom) / 2;
  if (chosen == kFitRange) FitRange(channel);
  if (chosen == kWidenRange) chain_.Recording().SetDisplayRange(channel, middle + 2 * half, middle - 2 * half);
  if (chosen == kNarrowRange) chain_.Recording().SetDisplayRange(channel, middle + half / 2, middle - half / 2);
  ::InvalidateRect(window_, nullptr, FALSE);
}

TraceView::Snapshot TraceView::Take() const {
  const HostRecording& recording = chain_.Recording();
  Snapshot now;
  now.start = chain_.View().SelectionStart();
  now.end = chain_.View().SelectionEnd();
  now.comments = recording.Comments().size();
  now.dataVersion = recording.DataVersion();
  now.records = recording.RecordCount();
  // The last record's length shows that a running record has grown while the number of records
  // stays the same.
  now.lastLength = now.records ? static_cast<LONG>(recording.Data().records.back().Length()) : 0;
  now.scrolls = chain_.File().TraceDisplay().Scrolls().size();
  return now;
}

void TraceView::Refresh() {
  Snapshot now = Take();
  // Nothing changed means no redraw, so frequent calls cost little more than the comparison.
  if (now == seen_) return;
  // The count is checked against 0 as well, since it also differs after the list was emptied, and
  // then there is no last entry to read. Only the newest request counts when several came in
  // between.
  if (now.scrolls != seen_.scrolls && now.scrolls > 0) {
    ZEF::HostTime time = chain_.File().TraceDisplay().Scrolls().back();
    ZEF::SamplePosition position = {};
    if (chain_.Recording().TimeToPosition(&time, &position) == S_OK) CentreOn(TimeOf(position));
  }
  // New data moves a following view to its end; otherwise just the bar's range grows, and what the
  // user is reading stays in place.
  if (now.records != seen_.records || now.lastLength != seen_.lastLength) {
    if (following_)
      ShowEnd();
    else
      UpdateScrollBar();
  }
  seen_ = now;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::Paint(HDC dc, const RECT& area) const {
  // The order of drawing is the order of layers: background, selection, highlight, comments,
  // traces, record boundaries, axis. Each step draws over the ones before, so moving one changes
  // what covers what.
  FillArea(dc, area, ::GetSysColor(COLOR_WINDOW));
  ::SetBkMode(dc, TRANSPARENT);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ previousFont = ::SelectObject(dc, font);
  const HostRecording& recording = chain_.Recording();
  // The selection behind the traces, over every strip.
  ZEF::SamplePosition from = chain_.View().SelectionStart(), to = chain_.View().SelectionEnd();
  // A selection without length draws no band. The band stops at the margin on the left and at the
  // window's edge on the right, and ends above the axis.
  if (TimeOf(to) > TimeOf(from)) {
    RECT band = {std::max(kMargin, XOfTime(TimeOf(from))), 0, std::min<LONG>(area.right, XOfTime(TimeOf(to)) + 1),
                 area.bottom - kAxisHeight};
    if (band.right > band.left) FillArea(dc, band, kSelectionColour);
  }
  PaintHighlight(dc);
  // The comments under the traces: a text never hides the signal.
  PaintComments(dc);
  for (LONG channel = 0; channel < recording.ChannelCount(); ++channel) PaintStrip(dc, channel);
  // The record boundaries, dashed over every strip.
  {
    Selected pen(dc, ::CreatePen(PS_DOT, 1, kBoundaryColour));
    // Starts at 1, as the first record's start divides nothing.
    for (LONG r = 1; r < recording.RecordCount(); ++r) {
      int x = XOfTime(recording.Data().records[r].startTime);
      if (x < kMargin || x >= area.right) continue;
      ::MoveToEx(dc, x, 0, nullptr);
      ::LineTo(dc, x, area.bottom - kAxisHeight);
    }
  }
  PaintTimeAxis(dc, area);
  ::SelectObject(dc, previousFont);
}

void TraceView::PaintStrip(HDC dc, LONG channel) const {
  const HostRecording& recording = chain_.Recording();
  RECT strip = StripRect(channel);
  {
    Selected pen(dc, ::CreatePen(PS_SOLID, 1, kStripBorder));
    // Rectangle would otherwise fill the strip with the current brush and wipe out the selection,
    // highlight and comments already drawn there.
    HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, strip.left - 1, strip.top - 1, strip.right, strip.bottom + 1);
    ::SelectObject(dc, brush);
  }
  // The title, the unit and the range in the margin.
  const auto& info = recording.Data().channels[channel];
  std::wstring title = info.name.empty() ? L"Channel " + std::to_wstring(channel + 1) : Wide(info.name);
  double top, bottom;
  RangeOf(channel, top, bottom);
  ::SetTextColor(dc, kTraceColour);
  // The title shares its line with the top of the range, and gives way to it.
  const std::wstring topLabel = NumberText(top);
  SIZE topExtent = {};
  ::GetTextExtentPoint32W(dc, topLabel.c_str(), static_cast<int>(topLabel.size()), &topExtent);
  // The title ends 4 pixels before the top label: with a label 30 pixels wide its right edge is 96
  // - 4 - 30 - 4 = 58, and a longer title is cut with an ellipsis.
  RECT text = {2, strip.top, std::max<LONG>(2, kMargin - 4 - topExtent.cx - 4), strip.bottom};
  ::DrawTextW(dc, title.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
  std::wstring unit = Wide(info.unit);
  RECT unitText = {2, (strip.top + strip.bottom) / 2 - 8, kMargin - 4, (strip.top + strip.bottom) / 2 + 8};
  ::DrawTextW(dc, unit.c_str(), -1, &unitText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  RECT topText = {2, strip.top, kMargin - 4, strip.bottom};
  ::DrawTextW(dc, topLabel.c_str(), -1, &topText, DT_RIGHT | DT_TOP | DT_SINGLELINE);
  RECT bottomText = {2, strip.top, kMargin - 4, strip.bottom};
  ::DrawTextW(dc, NumberText(bottom).c_str(), -1, &bottomText, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);

  // The trace: per pixel column the lowest and highest sample in it, joined column to column.
  HRGN clip = ::CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
  ::SelectClipRgn(dc, clip);
  Selected pen(dc, ::CreatePen(PS_SOLID, 1, kTraceColour));
  const double perPixel = SecondsPerPixel();
  for (LONG r = 0; r < recording.RecordCount(); ++r) {
    const auto& record = recording.Data().records[r];
    const std::vector<float>* samples = recording.Samples(r, channel);
    if (!samples || samples->empty()) continue;
    const long long length = static_cast<long long>(samples->size());
    // Only the columns where the record and the strip meet are gone through, so drawing time
    // depends on the width in view and the samples under it, not on the whole recording.
    int firstX = std::max<int>(strip.left, XOfTime(record.startTime));
    int lastX = std::min<int>(strip.right - 1, XOfTime(record.startTime + length * record.sampleInterval));
    bool joined = false;
    for (int x = firstX; x <= lastX; ++x) {
      double t0 = left_ + (x - kMargin) * perPixel, t1 = t0 + perPixel;
      // The samples of a column are those from t0 up to but not including t1. At 4 samples of 1 ms
      // per pixel, the tenth column after time 0 covers 0.040 s to 0.044 s, samples 40 to 43. The
      // small amount taken off keeps a sample on the edge from slipping into the next column by
      // rounding.
      long long s0 = static_cast<long long>(std::ceil((t0 - record.startTime) / record.sampleInterval - 1e-9));
      long long s1 = static_cast<long long>(std::ceil((t1 - record.startTime) / record.sampleInterval - 1e-9));
      s0 = std::clamp<long long>(s0, 0, length);
      // A column narrower than the sample interval would hold no sample; it takes the next one, so
      // that a stretched trace stays joined. Past the record's end the range is empty.
      s1 = std::clamp<long long>(std::max(s1, s0 + 1), 0, length);
      float low = INFINITY, high = -INFINITY;
      for (long long s = s0; s < s1; ++s) {
        float value = (*samples)[static_cast<size_t>(s)];
        if (!std::isfinite(value)) continue;
        low = std::min(low, value);
        high = std::max(high, value);
      }
      if (!(low <= high)) {
        joined = false;  // a gap in the signal stays a gap
        continue;
      }
      // Each column is a vertical line from its highest to its lowest sample, so no peak is lost
      // however many samples share a pixel. LineTo leaves out its end point, hence yLow + 1, and
      // the pen goes back to yLow, from where the next column's joining line starts.
      int yLow = YOfValue(channel, low), yHigh = YOfValue(channel, high);
      if (joined) {
        ::LineTo(dc, x, yHigh);
      } else {
        ::MoveToEx(dc, x, yHigh, nullptr);
      }
      ::LineTo(dc, x, yLow + 1);
      ::MoveToEx(dc, x, yLow, nullptr);
      joined = true;
    }
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
}

std::vector<TraceView::ShownText> TraceView::PlaceCommentTexts(HDC dc) const {
  const HostRecording& recording = chain_.Recording();
  RECT area;
  ::GetClientRect(window_, &area);
  const HostRecording::StoredComment* highlighted = Highlighted();
  // The marks in view; the highlighted one first so that its text always stands, the others
  // left to right, each text on the first of its strip's comment lines free at its place.
  std::vector<std::pair<int, const HostRecording::StoredComment*>> marks;
  for (const HostRecording::StoredComment& comment : recording.Comments()) {
    int x = XOfTime(TimeOf({comment.sample, comment.record}));
    // Comments without text have nothing to place here; PaintComments still draws their marks.
    if (x < kMargin || x >= area.right || comment.text.empty()) continue;
    // Also leaves out every comment when there are no channels, so the index into taken below is
    // always in range.
    if ((comment.channel >= 0 ? comment.channel : 0) >= recording.ChannelCount()) continue;
    marks.emplace_back(x, &comment);
  }
  // Places are given out in this order, so whoever comes first keeps its line. The sort is stable:
  // comments at the same x keep the recording's order, and the texts do not change places from one
  // drawing to the next.
  std::stable_sort(marks.begin(), marks.end(), [highlighted](const auto& a, const auto& b) {
    if ((a.second == highlighted) != (b.second == highlighted)) return a.second == highlighted;
    return a.first < b.first;
  });
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  // Measured with the font selected in dc, so the caller must select the one the texts are drawn
  // with, as Paint and ShownTexts do.
  const int lineHeight = std::max<int>(1, metrics.tmHeight);
  // Per channel and line, the spans its texts take.
  std::vector<std::vector<std::vector<std::pair<int, int>>>> taken(static_cast<size_t>(recording.ChannelCount()));
  std::vector<ShownText> shown;
  for (const auto& [x, comment] : marks) {
    // A comment of every channel (a file's header comments) shows its text once, in the first
    // strip; its mark goes through them all.
    const LONG channel = comment->channel >= 0 ? comment->channel : 0;
    const RECT strip = StripRect(channel);
    const int stripLines = (strip.bottom - strip.top - 2) / lineHeight;
    const size_t lines = static_cast<size_t>(std::clamp(stripLines / kCommentShareOfStrip, 1, kMostCommentLines));
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc, comment->text.data(), static_cast<int>(comment->text.size()), &extent);
    const int left = x + kHighlightHalfWidth + 1;
    // The text may not run past the strip; PaintComments ends it with an ellipsis there.
    const int right = std::min<int>(strip.right, left + extent.cx);
    auto& channelLines = taken[static_cast<size_t>(channel)];
    channelLines.resize(lines);
    for (size_t line = 0; line < lines; ++line) {
      auto& spans = channelLines[line];
      // Texts keep a mark's width apart, so that one never runs into the next.
      const bool free = std::none_of(spans.begin(), spans.end(), [&](const auto& span) {
        // With 100 to 150 taken, a text starting at 153 is refused, as 153 < 150 + 4, and one
        // starting at 154 fits. The second half keeps the same distance on the other side, which
        // matters because the highlighted text is placed first, out of the left to right order.
        return left < span.second + kHighlightHalfWidth && span.first < right + kHighlightHalfWidth;
      });
      if (!free) continue;
      spans.emplace_back(left, right);
      const int top = strip.top + 1 + static_cast<int>(line) * lineHeight;
      shown.push_back({comment->id, RECT{left, top, right, top + lineHeight}});
      break;
    }
    // No line free: the text is left out at this zoom (the mark's tip shows it).
  }
  return shown;
}

std::vector<TraceView::ShownText> TraceView::ShownTexts() const {
  HDC dc = ::GetDC(window_);
  // The same font as in Paint; with another the measured widths, and so the places, would differ
  // from what is on screen.
  HGDIOBJ previous = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  std::vector<ShownText> shown = PlaceCommentTexts(dc);
  ::SelectObject(dc, previous);
  ::ReleaseDC(window_, dc);
  return shown;
}

void TraceView::PaintComments(HDC dc) const {
  const HostRecording& recording = chain_.Recording();
  RECT area;
  ::GetClientRect(window_, &area);
  const HostRecording::StoredComment* highlighted = Highlighted();
  // The marks, each through its strip (a comment of every channel through all of them).
  for (const HostRecording::StoredComment& comment : recording.Comments()) {
    const int x = XOfTime(TimeOf({comment.sample, comment.record}));
    if (x < kMargin || x >= area.right) continue;
    if ((comment.channel >= 0 ? comment.channel : 0) >= recording.ChannelCount()) continue;
    LONG first = comment.channel >= 0 ? comment.channel : 0;
    LONG last = comment.channel >= 0 ? comment.channel : recording.ChannelCount() - 1;
    // Compared by address: Highlighted returns a pointer into this same list, so the match holds
    // as long as the list is not changed in between.
    Selected pen(dc, ::CreatePen(PS_SOLID, &comment == highlighted ? kHighlightPenWidth : 1, comment.color));
    for (LONG channel = first; channel <= last; ++channel) {
      RECT strip = StripRect(channel);
      ::MoveToEx(dc, x, strip.top, nullptr);
      ::LineTo(dc, x, strip.bottom);
    }
  }
  // The texts where they cover no other text.
  ::SetBkColor(dc, kHighlightColour);
  // The placed texts carry only ids, so each comment is looked up again for its text and colour.
  // DT_NOPREFIX keeps an ampersand in a text as it is.
  for (const ShownText& text : PlaceCommentTexts(dc)) {
    const HostRecording::StoredComment* comment = nullptr;
    for (const HostRecording::StoredComment& c : recording.Comments())
      if (c.id == text.id) comment = &c;
    if (!comment) continue;
    ::SetTextColor(dc, comment->color);
    // The highlighted comment's text stands on the highlight's colour.
    ::SetBkMode(dc, comment == highlighted ? OPAQUE : TRANSPARENT);
    RECT place = text.area;
    ::DrawTextW(dc, comment->text.data(), static_cast<int>(comment->text.size()), &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  ::SetBkMode(dc, TRANSPARENT);
}

std::wstring TraceView::CommentsAt(POINT point) const {
  const HostRecording& recording = chain_.Recording();
  const LONG under = StripAt(point.y);
  std::wstring texts;
  if (under < 0 || point.x < kMargin) return texts;
  for (const HostRecording::StoredComment& comment : recording.Comments()) {
    // A comment with a negative channel belongs to every strip and is found under each of them.
    if (comment.channel >= 0 && comment.channel != under) continue;
    const int x = XOfTime(TimeOf({comment.sample, comment.record}));
    if (std::abs(x - point.x) > kTipReach || comment.text.empty()) continue;
    texts += (texts.empty() ? L"" : L"\n") + std::wstring(comment.text);
  }
  return texts;
}

void TraceView::ShowTip(POINT point) {
  // No tip during a drag, so that it does not cover what is being selected.
  const std::wstring texts = dragging_ ? std::wstring() : CommentsAt(point);
  // Mouse moves come in numbers; the tip is touched only when its text changes and otherwise stays
  // where it first appeared. As long as there was no text to show, the tip window is not even
  // made.
  if (texts == tipText_) return;
  tipText_ = texts;
  if (!tip_) {
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // A tracking tip shows, moves and hides only when told to, which leaves the decision to
    // CommentsAt. The maximum width set below also makes the tooltip break lines at the newlines
    // between comments.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = window_;
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
  }
  // Names the same tool as at its creation, by the window and the id 0; the messages below find
  // the tip by these two.
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  // The empty text is already stored in tipText_, so coming back to the same mark counts as a
  // change and shows the tip again.
  if (tipText_.empty()) {
    ::SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  tool.lpszText = tipText_.data();
  ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT screen = point;
  ::ClientToScreen(window_, &screen);
  ::SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + kTipOffset, screen.y + kTipOffset));
  ::SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  // The tip goes when the mouse leaves the view.
  TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, window_, 0};
  ::TrackMouseEvent(&leave);
}

const HostRecording::StoredComment* TraceView::Highlighted() const {
  // Id 0 stands for no highlight. An id whose comment is no longer in the recording gives null as
  // well, so callers need only the one check.
  if (highlighted_ == 0) return nullptr;
  for (const HostRecording::StoredComment& comment : chain_.Recording().Comments())
    if (comment.id == highlighted_) return &comment;
  return nullptr;
}

void TraceView::PaintHighlight(HDC dc) const {
  const HostRecording::StoredComment* comment = Highlighted();
  const HostRecording& recording = chain_.Recording();
  if (!comment || comment->channel >= recording.ChannelCount()) return;
  const int x = XOfTime(TimeOf({comment->sample, comment->record}));
  LONG first = comment->channel >= 0 ? comment->channel : 0;
  LONG last = comment->channel >= 0 ? comment->channel : recording.ChannelCount() - 1;
  for (LONG channel = first; channel <= last; ++channel) {
    RECT strip = StripRect(channel);
    // The band is 9 pixels wide with the mark in the middle: a mark at 200 fills 196 to 204, as
    // the right edge of 205 is not filled. At the strip's edges it is cut, and out of view nothing
    // is left of it.
    RECT band = {std::max<LONG>(strip.left, x - kHighlightHalfWidth), strip.top,
                 std::min<LONG>(strip.right, x + kHighlightHalfWidth + 1), strip.bottom};
    if (band.right > band.left) FillArea(dc, band, kHighlightColour);
  }
}

void TraceView::ShowComment(ULONG id) {
  highlighted_ = id;
  if (const HostRecording::StoredComment* comment = Highlighted()) {
    const double time = TimeOf({comment->sample, comment->record});
    RECT strip = StripRect(0);
    const int x = XOfTime(time);
    // The view moves only when the mark is out of sight, so going through comments close together
    // does not make the traces jump. An id without a comment just takes the old highlight away.
    if (x < strip.left || x >= strip.right) CentreOn(time);
  }
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TraceView::PaintTimeAxis(HDC dc, const RECT& area) const {
  const int axis = area.bottom - kAxisHeight + 2;
  ::SetTextColor(dc, kTraceColour);
  ::MoveToEx(dc, kMargin, axis, nullptr);
  ::LineTo(dc, area.right, axis);
  // At 0.02 s per pixel, labels 80 pixels apart need 1.6 s, so the step is 2 s and they stand 100
  // pixels apart.
  const double step = NiceStep(kLabelSpacing * SecondsPerPixel());
  // The first multiple of the step at or after the left edge, so labels stay on round times while
  // the view scrolls.
  double first = std::ceil(left_ / step) * step;
  for (double t = first; XOfTime(t) < area.right; t += step) {
    int x = XOfTime(t);
    ::MoveToEx(dc, x, axis, nullptr);
    ::LineTo(dc, x, axis + kTickLength);
    // Adding up steps can leave a tiny remainder where zero is meant; anything under a thousandth
    // of a step is written as 0.
    std::wstring label = NumberText(std::fabs(t) < step / 1000 ? 0.0 : t) + L" s";
    RECT text = {x - kLabelSpacing / 2, axis + kTickLength, x + kLabelSpacing / 2, area.bottom};
    ::DrawTextW(dc, label.c_str(), -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
}

}  // namespace Kymora
