/*
 * Shows a balloon tip: a popup whose stem points at an anchor, with an icon, title, close button
 * and message. LaunchBalloon fills in the content, creates the window, lays it out and installs
 * the hooks that may close it. Layout measures the parts, then sets the geometry, window position
 * and region, which the painting methods rely on later. Input comes from the window's own messages
 * and from hooks shared by the thread's balloons, and closing goes through Close. Where a theme
 * call fails, classic drawing takes over.
 */
#include "controls/BalloonHelp.h"

#include <shellapi.h>
#include <vsstyle.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "controls/UxThemeDLL.h"
#include "foundation/XMVN.h"
#include "hostbinding/util/WindowUtils.h"

namespace WTL {
namespace {

using MVNLinkingUtils::UxThemeDLL;

constexpr int kGap = 8;                   // pixels between header parts and before the message
constexpr int kMaxTitle = 255;            // characters read of the title, with the terminator
constexpr UINT kTimeoutTimer = 1;
constexpr UINT kHotTrackTimer = 2;
constexpr UINT kHotTrackMilliseconds = 100;
constexpr DWORD kFadeMilliseconds = 200;
constexpr int kCornerEllipse = 24;        // pixels: the classic body's rounded corners
constexpr int kIconSize = 16;
// Used when the theme reports no stem size or an empty one.
constexpr OWL::TSize kStemFallback{21, 21};

int liveBalloons = 0;
bool inMoveLayout = false;  // the call-window-return hook is laying out

// The hooks of one thread and the balloons registered for each, while any are. A plain
// pointer: a thread_local with a destructor would keep the module loaded until the thread
// ends.
struct ThreadHooks {
  // Both arrays are indexed by HookKind. A hook is set while its list has balloons, and one hook
  // serves them all.
  HHOOK hook[CBalloonHelp::kHookKinds] = {};
  std::vector<CBalloonHelp*> balloons[CBalloonHelp::kHookKinds];
  bool Empty() const {
    for (const auto& list : balloons)
      if (!list.empty()) return false;
    return true;
  }
};
thread_local ThreadHooks* hooksOfThread = nullptr;

// Hands one hook event to the balloons registered for its kind, then passes it on to the next
// hook.
LRESULT Dispatch(CBalloonHelp::HookKind kind, int code, WPARAM wParam, LPARAM lParam) {
  // Read before the balloons are called: the last of them may delete the thread's lists, and
  // CallNextHookEx below still needs a value.
  HHOOK hook = hooksOfThread ? hooksOfThread->hook[kind] : nullptr;
  // By the rules for Windows hooks, a negative code must be passed on without being handled.
  if (code >= 0 && hooksOfThread) {
    // A balloon may unregister (or another register) while the event is handed round; the
    // last one to go takes the thread's lists with it.
    std::vector<CBalloonHelp*> targets = hooksOfThread->balloons[kind];
    for (CBalloonHelp* balloon : targets) {
      if (!hooksOfThread) break;
      const auto& current = hooksOfThread->balloons[kind];
      // The pointer may belong to a balloon deleted earlier in this loop. It is only compared with
      // the current list, and not followed unless it is still there.
      if (std::find(current.begin(), current.end(), balloon) == current.end()) continue;
      // An exception must not unwind through the system code that called the hook procedure, and
      // one balloon's failure must not keep the event from the others.
      try {
        balloon->OnHookEvent(kind, code, wParam, lParam);
      } catch (...) {
      }
    }
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

// Takes a balloon off the thread's list of a hook kind; the hook goes with the list's last
// balloon, the thread's lists with the last of all.
void Unregister(CBalloonHelp* balloon, int kind) {
  if (!hooksOfThread) return;
  auto& list = hooksOfThread->balloons[kind];
  list.erase(std::remove(list.begin(), list.end(), balloon), list.end());
  if (list.empty() && hooksOfThread->hook[kind])
    ::UnhookWindowsHookEx(std::exchange(hooksOfThread->hook[kind], nullptr));
  // The pointer is cleared as the lists are deleted, so Dispatch, which may be running further up
  // the stack, sees null and stops.
  if (hooksOfThread->Empty()) delete std::exchange(hooksOfThread, nullptr);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  return Dispatch(CBalloonHelp::kKeyboardHook, code, wParam, lParam);
}
LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  return Dispatch(CBalloonHelp::kMouseHook, code, wParam, lParam);
}
LRESULT CALLBACK CallWndRetHook(int code, WPARAM wParam, LPARAM lParam) {
  return Dispatch(CBalloonHelp::kCallWndRetHook, code, wParam, lParam);
}

// XMVN is the signal for the fallback: the measuring and drawing methods catch it and go on with
// classic GDI.
void ThrowThemeError(const wchar_t* message) { throw XMVN(MVN::String(message), kThemeCallFailed); }

void Check(HRESULT result, const wchar_t* message) {
  if (FAILED(result)) ThrowThemeError(message);
}

// Fading needs both system settings, animation and fade. They start as FALSE, so a failed query
// means no fade.
bool FadeWanted() {
  BOOL animation = FALSE, fade = FALSE;
  ::SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
  ::SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
  return animation && fade;
}

// A memory picture compatible with a DC, blitted back when it goes.
class BufferedPaint {
 public:
  // The bitmap covers only `rect` and is at least one pixel each way. Moving the window origin to
  // the rectangle's corner lets callers draw in the target's coordinates: with rect.left at 30, x
  // = 30 lands in the bitmap's first column.
  BufferedPaint(HDC target, const OWL::TRect& rect)
      : target_(target), rect_(rect), dc_(::CreateCompatibleDC(target)),
        bitmap_(::CreateCompatibleBitmap(target, std::max<int>(1, rect.Width()), std::max<int>(1, rect.Height()))),
        old_(::SelectObject(dc_, bitmap_)) {
    ::SetWindowOrgEx(dc_, rect.left, rect.top, nullptr);
  }
  // Copies the picture while the bitmap is still selected, then puts the old bitmap back, because
  // a bitmap selected into a DC cannot be deleted.
  ~BufferedPaint() {
    ::BitBlt(target_, rect_.left, rect_.top, rect_.Width(), rect_.Height(), dc_, rect_.left, rect_.top, SRCCOPY);
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC target_;
  OWL::TRect rect_;
  // The order of these members matters: they are initialised as declared, and old_ comes from
  // selecting bitmap_ into dc_.
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace

// The tool tip's theme data for the balloon window, opened on first use.
class CBalloonHelp::Theme {
 public:
  explicit Theme(HWND window) : window_(window) {}
  ~Theme() {
    if (theme_) UxThemeDLL::CloseThemeData(theme_);
  }
  // Returns an open handle or throws. After a failure theme_ stays null, so the next call tries
  // again.
  HTHEME Get() {
    if (!theme_) theme_ = UxThemeDLL::OpenThemeData(window_, L"TOOLTIP");
    if (!theme_) ThrowThemeError(L"Could not open theme data for the given class: TOOLTIP.");
    return theme_;
  }
  // theme_ is cleared before the result is checked, so the destructor does not close the same
  // handle again after a failure.
  void Close() {
    if (theme_ && FAILED(UxThemeDLL::CloseThemeData(std::exchange(theme_, nullptr))))
      ThrowThemeError(L"Failed to close theme data.");
  }

 private:
  HWND window_;
  HTHEME theme_ = nullptr;
};

CBalloonHelp::CBalloonHelp() { ++liveBalloons; }

// The hooks go first, so that no event reaches the object while it is taken apart. contentFont_ is
// not deleted here, as LaunchBalloon fills it with a stock font, while titleFont_ is the balloon's
// own.
CBalloonHelp::~CBalloonHelp() {
  RemoveHooks();
  if (m_hWnd) {
    ::SetWindowLongPtrW(m_hWnd, 0, 0);  // no message reaches a half-destroyed object
    ::DestroyWindow(m_hWnd);
  }
  if (imageList_) ImageList_Destroy(imageList_);
  delete theme_;
  if (titleFont_) ::DeleteObject(titleFont_);
  --liveBalloons;
}

int CBalloonHelp::LiveCount() { return liveBalloons; }

bool CBalloonHelp::IsThemed() const { return IsWinXPOrLater() && UxThemeDLL::IsAppThemed(); }
// Themed text and the close button need only IsThemed; the themed body, stem and region need this
// stricter test.
bool CBalloonHelp::IsVistaThemed() const { return IsThemed() && IsVistaOrLater(); }
COLORREF CBalloonHelp::TextColor() const { return ::GetSysColor(COLOR_INFOTEXT); }
COLORREF CBalloonHelp::BackgroundColor() const { return ::GetSysColor(COLOR_INFOBK); }

// Pins the balloon to the middle of a window as it stands now: edges 100 and 300 give x = 200.
// anchorWindow_ is cleared, so the balloon does not follow later moves. If the handle is no
// window, the anchor stays as it was.
void CBalloonHelp::SetAnchorCentre(HWND window) {
  if (::IsWindow(window)) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    anchor_ = OWL::TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    anchorOffset_ = OWL::TPoint();
    anchorWindow_ = nullptr;
  }
  // The call-window-return hook sees the messages of the whole thread, so it is kept only while
  // there is an anchor window to follow.
  if (anchorWindow_ && !hooked_[kCallWndRetHook]) {
    InstallHook(kCallWndRetHook);
  } else if (!anchorWindow_ && hooked_[kCallWndRetHook]) {
    Unregister(this, kCallWndRetHook);
    hooked_[kCallWndRetHook] = false;
  }
  Layout();
}

// Replaces the icon. It is drawn at twice its size and shrunk with HALFTONE, which averages pixels
// and smooths the edges. The icon is loaded with LR_SHARED and so must not be destroyed here. If
// it cannot be loaded, the balloon is laid out without one.
void CBalloonHelp::SetIcon(LPCWSTR systemIconId) {
  if (imageList_) ImageList_Destroy(std::exchange(imageList_, nullptr));
  auto icon = static_cast<HICON>(::LoadImageW(nullptr, systemIconId, IMAGE_ICON, kIconSize, kIconSize, LR_SHARED));
  if (icon) {
    HDC screen = ::GetDC(nullptr);
    HDC large = ::CreateCompatibleDC(screen);
    HDC small = ::CreateCompatibleDC(screen);
    HBITMAP largeBitmap = ::CreateCompatibleBitmap(screen, 2 * kIconSize, 2 * kIconSize);
    HBITMAP smallBitmap = ::CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    HGDIOBJ oldLarge = ::SelectObject(large, largeBitmap);
    HGDIOBJ oldSmall = ::SelectObject(small, smallBitmap);
    // The same colour is the mask in ImageList_AddMasked below, so what the icon leaves uncovered
    // becomes transparent.
    HBRUSH background = ::CreateSolidBrush(BackgroundColor());
    RECT all{0, 0, 2 * kIconSize, 2 * kIconSize};
    ::FillRect(large, &all, background);
    ::DeleteObject(background);
    ::DrawIconEx(large, 0, 0, icon, 2 * kIconSize, 2 * kIconSize, 0, nullptr, DI_NORMAL);
    ::SetStretchBltMode(small, HALFTONE);
    ::StretchBlt(small, 0, 0, kIconSize, kIconSize, large, 0, 0, 2 * kIconSize, 2 * kIconSize, SRCCOPY);
    ::SelectObject(large, oldLarge);
    ::SelectObject(small, oldSmall);
    imageList_ = ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (imageList_) ImageList_AddMasked(imageList_, smallBitmap, BackgroundColor());
    ::DeleteObject(largeBitmap);
    ::DeleteObject(smallBitmap);
    ::DeleteDC(large);
    ::DeleteDC(small);
    ::ReleaseDC(nullptr, screen);
  }
  Layout();
}

// Starts the balloon with fresh content and default options, reusing the window if it already
// exists. Returns false only when the window cannot be created.
bool CBalloonHelp::LaunchBalloon(const wchar_t* message, HWND owner, const wchar_t* title) {
  content_ = message ? message : L"";
  options_ = kBalloonLaunchOptions;
  // Of the bits that Header and Message test, this sets 0x1, icon at the left with the rest moved
  // aside, and 0x2000, title kept clear of the button at the right. The bits for centred and
  // right-aligned text stay clear.
  format_ = 0x2111;
  link_.clear();
  timeout_ = 0;
  if (!contentFont_) contentFont_ = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The bold title font is derived from the message font once and kept for later launches.
  if (!titleFont_) {
    LOGFONTW font{};
    ::GetObjectW(contentFont_, sizeof font, &font);
    font.lfWeight = FW_BOLD;
    titleFont_ = ::CreateFontIndirectW(&font);
  }
  if (m_hWnd) {
    // The title lives in the window text, from which Header reads it back.
    SetWindowText(title ? title : L"");
  } else {
    DWORD exStyle = WS_EX_TOOLWINDOW | ((options_ & kBalloonTopmost) ? WS_EX_TOPMOST : 0);
    // The window starts empty and hidden; Layout gives it its place and size before it is shown.
    if (!Create(owner, RECT{0, 0, 0, 0}, title ? title : L"", WS_POPUP, exStyle)) return false;
  }
  // Theme data is opened for a particular window, so it is made anew once m_hWnd is known, and
  // before Layout, which measures with it.
  delete theme_;
  theme_ = new Theme(m_hWnd);
  Layout();
  ::GetCursorPos(&launchPosition_);
  if (options_ & (kBalloonCloseOnLButtonDown | kBalloonCloseOnMButtonDown | kBalloonCloseOnRButtonDown |
                  kBalloonCloseOnLButtonUp | kBalloonCloseOnMButtonUp | kBalloonCloseOnRButtonUp |
                  kBalloonCloseOnMouseMove))
    InstallHook(kMouseHook);
  if (options_ & kBalloonCloseOnKeyDown) InstallHook(kKeyboardHook);
  if (timeout_ > 0) SetTimer(kTimeoutTimer, timeout_);
  if (!(options_ & kBalloonDontShow)) {
    // If fading is off or AnimateWindow fails, the window is shown directly. SW_SHOWNA leaves the
    // activation where it was, so the user's typing is not interrupted.
    bool shown = !(options_ & kBalloonNoFadeIn) && FadeWanted() && ::AnimateWindow(m_hWnd, kFadeMilliseconds, AW_BLEND);
    if (!shown) ShowWindow(SW_SHOWNA);
    UpdateWindow();
  }
  return true;
}

// Hides the balloon by fading where wanted, then posts WM_CLOSE instead of destroying the window.
// Callers are often hook events or message handlers of this very object, which must outlive them.
void CBalloonHelp::Close() {
  if (!IsWindow()) return;
  if (!(options_ & kBalloonNoFadeOut) && FadeWanted()) ::AnimateWindow(m_hWnd, kFadeMilliseconds, AW_BLEND | AW_HIDE);
  PostMessage(WM_CLOSE);
}

// ATL calls this after the window's last message. With kBalloonDeleteThisOnClose the object is
// gone afterwards, so such a balloon must come from new and must not be used once closed.
void CBalloonHelp::OnFinalMessage(HWND) {
  if (options_ & kBalloonDeleteThisOnClose) delete this;
}

void CBalloonHelp::InstallHook(HookKind kind) {
  // Both tables are indexed by HookKind, so their order has to match the enumeration.
  static const int types[kHookKinds] = {WH_KEYBOARD, WH_MOUSE, WH_CALLWNDPROCRET};
  static const HOOKPROC procedures[kHookKinds] = {KeyboardHook, MouseHook, CallWndRetHook};
  // Keeps a balloon from entering a list twice, which would hand it each event twice.
  if (hooked_[kind]) return;
  if (!hooksOfThread) hooksOfThread = new ThreadHooks;
  if (!hooksOfThread->hook[kind])
    hooksOfThread->hook[kind] = ::SetWindowsHookExW(types[kind], procedures[kind], nullptr, ::GetCurrentThreadId());
  hooksOfThread->balloons[kind].push_back(this);
  hooked_[kind] = true;
}

// Runs from OnDestroy and again from the destructor; the hooked_ flags make the second call do
// nothing.
void CBalloonHelp::RemoveHooks() {
  for (int kind = 0; kind < kHookKinds; ++kind) {
    if (!hooked_[kind]) continue;
    Unregister(this, kind);
    hooked_[kind] = false;
  }
}

void CBalloonHelp::OnHookEvent(HookKind kind, int, WPARAM wParam, LPARAM lParam) {
  switch (kind) {
    case kKeyboardHook:
      // Bit 31 of lParam is set when a key is released, so only a key going down closes the
      // balloon.
      if (!(static_cast<DWORD>(lParam) & 0x80000000u)) Close();
      break;
    case kMouseHook: {
      UINT msg = static_cast<UINT>(wParam);
      // A move over a frame (the balloon's own stem lies in its frame) is a move all the same.
      if ((msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) && (options_ & kBalloonCloseOnMouseMove)) {
        POINT now;
        ::GetCursorPos(&now);
        // Measured from the pointer's place at launch and not from the last move, so a slow drift
        // adds up until it passes the tolerance.
        if (PointerMovedAway(launchPosition_, now, mouseMoveTolerance)) Close();
        break;
      }
      // Stays 0 for other mouse messages, and the test below then fails. Client and frame clicks
      // of a button share one option.
      DWORD option = 0;
      switch (msg) {
        case WM_LBUTTONDOWN: case WM_NCLBUTTONDOWN: option = kBalloonCloseOnLButtonDown; break;
        case WM_MBUTTONDOWN: case WM_NCMBUTTONDOWN: option = kBalloonCloseOnMButtonDown; break;
        case WM_RBUTTONDOWN: case WM_NCRBUTTONDOWN: option = kBalloonCloseOnRButtonDown; break;
        case WM_LBUTTONUP: case WM_NCLBUTTONUP: option = kBalloonCloseOnLButtonUp; break;
        case WM_MBUTTONUP: case WM_NCMBUTTONUP: option = kBalloonCloseOnMButtonUp; break;
        case WM_RBUTTONUP: case WM_NCRBUTTONUP: option = kBalloonCloseOnRButtonUp; break;
        default: break;
      }
      if (options_ & option) Close();
      break;
    }
    case kCallWndRetHook: {
      const auto* returned = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
      // Layout moves the balloon, which itself sends WM_MOVE and comes back through this hook; the
      // flag stops that recursion.
      if (returned->message != WM_MOVE || inMoveLayout || !anchorWindow_) break;
      inMoveLayout = true;
      RECT rect;
      ::GetWindowRect(anchorWindow_, &rect);
      OWL::TPoint anchor(rect.left + anchorOffset_.x, rect.top + anchorOffset_.y);
      // The moved window may be another one, so the anchor is worked out afresh and compared. An
      // anchor window at (100, 50) with offset (10, 5) gives (110, 55), and only a changed point
      // costs a new layout.
      if (anchor != anchor_) {
        anchor_ = anchor;
        Layout();
      }
      inMoveLayout = false;
      break;
    }
    default:
      break;
  }
}

// The work area of the monitor nearest the anchor, kept until Layout clears it. Measuring and
// painting thus use the same rectangle. After a failed query it stays empty and is asked for
// again.
OWL::TRect CBalloonHelp::ScreenRect() {
  if (screen_.IsEmpty()) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromPoint(anchor_, MONITOR_DEFAULTTONEAREST), &monitor)) screen_ = monitor.rcWork;
  }
  return screen_;
}

// Besides returning the size, stores it for CloseButtonRect, which the mouse handlers use. The 14
// by 14 pixels stand when there is no theme or its call fails.
OWL::TSize CBalloonHelp::CloseButtonSize() {
  closeButtonSize_ = OWL::TSize(14, 14);
  if (IsThemed()) {
    try {
      SIZE size{};
      Check(UxThemeDLL::GetThemePartSize(theme_->Get(), nullptr, TTP_CLOSE, 1, nullptr, TS_DRAW, &size),
            L"Error calling UxThemeDLL::GetThemePartSize().");
      closeButtonSize_ = size;
    } catch (const XMVN&) {
    }
  }
  return closeButtonSize_;
}

void CBalloonHelp::DrawCloseButton(HDC dc, const OWL::TRect& rect) {
  if (IsThemed()) {
    try {
      Check(UxThemeDLL::DrawThemeBackground(theme_->Get(), dc, TTP_CLOSE, 1, &rect),
            L"Error calling UxThemeDLL::DrawThemeBackground()");
      return;
    } catch (const XMVN&) {
    }
  }
  // DrawFrameControl takes a pointer to a writable RECT, hence the copy of the const argument.
  RECT r = rect;
  ::DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | closeButtonState_);
}

// Measures the icon, button and title, and with `draw` also paints them, so Layout and PaintClient
// share the same arithmetic. `rect` is a copy that shrinks as icon and button take their room. The
// height is that of the tallest part: icon 16, button 14 and title 20 give 20.
OWL::TSize CBalloonHelp::Header(HDC dc, OWL::TRect rect, bool draw) {
  OWL::TSize size(0, 0);
  if (imageList_) {
    int w = kIconSize, h = kIconSize;
    ImageList_GetIconSize(imageList_, &w, &h);
    int x = rect.left;
    if (format_ & 0x2) {
      x = rect.right - w;
      rect.right -= w + kGap;
    } else if (format_ & 0x1) {
      rect.left += w + kGap;
    }
    size.cx += w;
    size.cy = std::max<int>(size.cy, h);
    if (draw) {
      ImageList_SetBkColor(imageList_, BackgroundColor());
      ImageList_Draw(imageList_, 0, dc, x, rect.top, ILD_NORMAL);
    }
  }
  if (options_ & kBalloonCloseButton) {
    OWL::TSize button = CloseButtonSize();
    size.cx += button.cx;
    size.cy = std::max<int>(size.cy, button.cy);
    OWL::TRect place;
    if (format_ & 0x1000) {
      place = OWL::TRect(rect.left, rect.top, rect.left + button.cx, rect.top + button.cy);
      rect.left += button.cx + kGap;
    } else {
      place = OWL::TRect(rect.right - button.cx, rect.top, rect.right, rect.top + button.cy);
      if (format_ & 0x2000) rect.right -= button.cx + kGap;
    }
    if (draw) DrawCloseButton(dc, place);
  }
  wchar_t title[kMaxTitle] = {};
  if (m_hWnd) GetWindowText(title, kMaxTitle);
  // Without a title, neither its gap nor its height is counted.
  if (title[0]) {
    HGDIOBJ oldFont = ::SelectObject(dc, titleFont_);
    if (size.cx > 0) size.cx += kGap;
    UINT format = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | ((format_ & 0x200) ? DT_CENTER : 0) |
                  ((format_ & 0x400) ? DT_RIGHT : 0);
    OWL::TRect text = rect;
    bool themedDone = false;
    if (IsThemed()) {
      try {
        RECT extent{};
        Check(UxThemeDLL::GetThemeTextExtent(theme_->Get(), dc, TTP_BALLOONTITLE, 0, title, format, &rect, &extent),
              L"Error calling UxThemeDLL::GetThemeTextExtent().");
        text = extent;
        if (draw) {
          OWL::TRect into(rect.left, rect.top, rect.right, rect.top + std::max<int>(size.cy, text.Height()));
          Check(UxThemeDLL::DrawThemeText(theme_->Get(), dc, TTP_BALLOONTITLE, 0, title, format, &into),
                L"Error calling UxThemeDLL::DrawThemeText().");
        }
        // Set only after every themed call has succeeded; a failure at any step leaves it false
        // and the classic code below does the work.
        themedDone = true;
      } catch (const XMVN&) {
      }
    }
    if (!themedDone) {
      ::DrawTextW(dc, title, -1, &text, format | DT_CALCRECT);
      if (draw) {
        OWL::TRect into(rect.left, rect.top, rect.right, rect.top + std::max<int>(size.cy, text.Height()));
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, title, -1, &into, format);
        ::SetBkMode(dc, oldMode);
      }
    }
    size.cx += text.Width();
    size.cy = std::max<int>(size.cy, text.Height());
    ::SelectObject(dc, oldFont);
  }
  return size;
}

// Measures the message and, with `draw`, paints it from `top` down. Lines wrap at half the work
// area's width, rounded up: 1920 gives 960 and 1367 gives 684. Layout and painting wrap alike
// because both take that width from ScreenRect.
OWL::TSize CBalloonHelp::Message(HDC dc, int top, bool draw) {
  if (content_.empty()) return OWL::TSize(0, 0);
  OWL::TRect screen = ScreenRect();
  OWL::TRect rect(0, top, screen.Width() - screen.Width() / 2, screen.Height());
  HGDIOBJ oldFont = ::SelectObject(dc, contentFont_);
  UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | ((format_ & 0x20) ? DT_CENTER : 0) |
                ((format_ & 0x40) ? DT_RIGHT : 0);
  OWL::TRect measured = rect;
  bool themedDone = false;
  if (IsThemed()) {
    try {
      RECT extent{};
      Check(UxThemeDLL::GetThemeTextExtent(theme_->Get(), dc, TTP_BALLOON, 1, content_.c_str(), format, &rect, &extent),
            L"Error calling UxThemeDLL::GetThemeTextExtent().");
      // Only the extent's width and height are used, moved to the corner of `rect`, so that the
      // text is drawn at `top`.
      measured = OWL::TRect(rect.left, rect.top, rect.left + (extent.right - extent.left),
                            rect.top + (extent.bottom - extent.top));
      if (draw)
        Check(UxThemeDLL::DrawThemeText(theme_->Get(), dc, TTP_BALLOON, 1, content_.c_str(), format, &measured),
              L"Error calling UxThemeDLL::DrawThemeText().");
      themedDone = true;
    } catch (const XMVN&) {
    }
  }
  if (!themedDone) {
    ::DrawTextW(dc, content_.c_str(), -1, &measured, format | DT_CALCRECT);
    if (draw) {
      int oldMode = ::SetBkMode(dc, TRANSPARENT);
      ::DrawTextW(dc, content_.c_str(), -1, &measured, format);
      ::SetBkMode(dc, oldMode);
    }
  }
  ::SelectObject(dc, oldFont);
  return measured.Size();
}

// Builds the window's outline; the caller owns the returned region. In the themed case it also
// fills themedParts_, from which PaintFrame and PaintThemedBody draw, so it has to run before they
// do.
HRGN CBalloonHelp::MakeRegion() {
  if (IsVistaThemed()) {
    try {
      HTHEME theme = theme_->Get();
      SIZE stem{};
      int state = StemStateForQuadrant(geometry_.quadrant);
      OWL::TSize stemSize = kStemFallback;
      if (SUCCEEDED(UxThemeDLL::GetThemePartSize(theme, nullptr, TTP_BALLOONSTEM, state, nullptr, TS_DRAW, &stem)) &&
          stem.cx > 0 && stem.cy > 0)
        stemSize = stem;
      themedParts_ = LayoutThemedParts(geometry_, stemSize);
      HRGN body = nullptr;
      HRGN stemRegion = nullptr;
      Check(UxThemeDLL::GetThemeBackgroundRegion(theme, nullptr, TTP_BALLOON, 1, &themedParts_.body, &body),
            L"Error calling UxThemeDLL::GetThemeBackgroundRegion().");
      // The body's region is freed before the throw, since the handler below goes on to build a
      // classic region and would lose it.
      if (FAILED(UxThemeDLL::GetThemeBackgroundRegion(theme, nullptr, TTP_BALLOONSTEM, state, &themedParts_.stem,
                                                      &stemRegion))) {
        ::DeleteObject(body);
        ThrowThemeError(L"Error calling UxThemeDLL::GetThemeBackgroundRegion().");
      }
      ::CombineRgn(body, body, stemRegion, RGN_OR);
      ::DeleteObject(stemRegion);
      return body;
    } catch (const XMVN&) {
    }
  }
  // The classic outline joins the stem's triangle with a rounded rectangle.
  HRGN stem = ::CreatePolygonRgn(geometry_.stem, 3, ALTERNATE);
  HRGN body = ::CreateRoundRectRgn(geometry_.body.left, geometry_.body.top, geometry_.body.right, geometry_.body.bottom,
                                   kCornerEllipse, kCornerEllipse);
  ::CombineRgn(body, body, stem, RGN_OR);
  ::DeleteObject(stem);
  return body;
}

// Recomputes everything that follows from anchor, content and options. Without a window it does
// nothing, so the setters may call it before the launch.
void CBalloonHelp::Layout() {
  if (!IsWindow()) return;
  // The anchor may have moved to another monitor. The cache is cleared here and filled again by
  // the first ScreenRect call, which comes after anchor_ has been brought up to date.
  screen_ = OWL::TRect();
  if (anchorWindow_) {
    RECT rect;
    ::GetWindowRect(anchorWindow_, &rect);
    anchor_ = OWL::TPoint(rect.left + anchorOffset_.x, rect.top + anchorOffset_.y);
  }
  OWL::TSize client;
  {
    HDC dc = GetWindowDC();
    OWL::TSize header = Header(dc, OWL::TRect(0, 0, ScreenRect().Width(), ScreenRect().Height()), false);
    OWL::TSize message = Message(dc, 0, false);
    ReleaseDC(dc);
    // The parts stand one above the other: a header of 120 by 16 and a message of 200 by 40 need
    // 200 by 64 with the gap of 8. PaintClient starts the message at the same distance.
    client = OWL::TSize(std::max(header.cx, message.cx), header.cy + message.cy + kGap);
  }
  // Has to be stored before SetWindowPos: SWP_FRAMECHANGED sends WM_NCCALCSIZE at once, and
  // OnNcCalcSize reads the quadrant from geometry_.
  geometry_ = LayoutBalloon(anchor_, ScreenRect(), client, options_);
  const OWL::TRect& w = geometry_.window;
  SetWindowPos(nullptr, w.left, w.top, w.Width(), w.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  HRGN region = MakeRegion();
  HRGN current = ::CreateRectRgn(0, 0, 0, 0);
  // An unchanged region is not set again, which spares a redraw. It is then still ours and must be
  // deleted. GetWindowRgn gives ERROR while the window has no region, so the first layout sets
  // one.
  bool same = ::GetWindowRgn(m_hWnd, current) != ERROR && ::EqualRgn(current, region);
  ::DeleteObject(current);
  if (same)
    ::DeleteObject(region);
  else
    SetWindowRgn(region, TRUE);  // the window owns it now
  UpdateWindow();
}

// Draws body and stem over the whole window. OnNcPaint clips the client area out beforehand, so
// its content is not painted over.
void CBalloonHelp::PaintFrame(HDC dc) {
  if (IsVistaThemed()) {
    try {
      HTHEME theme = theme_->Get();
      Check(UxThemeDLL::DrawThemeBackground(theme, dc, TTP_BALLOON, 1, &themedParts_.body),
            L"Error calling UxThemeDLL::DrawThemeBackground()");
      Check(UxThemeDLL::DrawThemeBackground(theme, dc, TTP_BALLOONSTEM, StemStateForQuadrant(geometry_.quadrant),
                                            &themedParts_.stem),
            L"Error calling UxThemeDLL::DrawThemeBackground().");
      return;
    } catch (const XMVN&) {
    }
  }
  OWL::TRect all(0, 0, geometry_.window.Width(), geometry_.window.Height());
  BufferedPaint buffer(dc, all);
  HBRUSH background = ::CreateSolidBrush(BackgroundColor());
  ::FillRect(buffer.dc(), &all, background);
  ::DeleteObject(background);
  // GetWindowRgn copies into a region that must already exist. If the window has none, no border
  // is drawn.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  if (::GetWindowRgn(m_hWnd, region) != ERROR) {
    HBRUSH frame = ::CreateSolidBrush(TextColor());
    ::FrameRgn(buffer.dc(), region, frame, 1, 1);
    // The offsets add up: the outline is framed again one pixel down and right, then, after moving
    // back by 2, one pixel up and left of its first place.
    if (options_ & kBalloonShadow) {
      ::OffsetRgn(region, 1, 1);
      ::FrameRgn(buffer.dc(), region, frame, 2, 2);
      ::OffsetRgn(region, -2, -2);
      ::FrameRgn(buffer.dc(), region, frame, 2, 2);
    }
    ::DeleteObject(frame);
  }
  ::DeleteObject(region);
}

void CBalloonHelp::PaintClient(HDC dc) {
  OWL::TRect client;
  GetClientRect(&client);
  auto draw = [&](HDC target) {
    ::SetTextColor(target, TextColor());
    OWL::TSize header = Header(target, client, true);
    Message(target, header.cy + kGap, true);
  };
  // The themed body goes straight to the target, with the text drawn over it; only the classic
  // path is buffered.
  if (IsVistaThemed()) {
    PaintThemedBody(dc);
    draw(dc);
    return;
  }
  OWL::TRect clip;
  // The buffer covers just the part to be repainted, or the whole client area when the clip box is
  // empty. Drawing stays in client coordinates, as the buffer shifts its origin.
  if (::GetClipBox(dc, &clip) == NULLREGION || clip.IsEmpty()) clip = client;
  BufferedPaint buffer(dc, clip);
  HBRUSH background = ::CreateSolidBrush(BackgroundColor());
  ::FillRect(buffer.dc(), &client, background);
  ::DeleteObject(background);
  draw(buffer.dc());
}

void CBalloonHelp::PaintThemedBody(HDC dc) {
  // The frame's painting leaves the client area out, and nothing erases it: without the body
  // drawn here too the text stands on whatever the screen held there (black under X).
  const OWL::TRect client = BalloonClientRect(OWL::TRect(0, 0, geometry_.window.Width(), geometry_.window.Height()),
                                              geometry_.quadrant);
  // themedParts_ is in window coordinates and this DC starts at the client corner. With the client
  // at (10, 25), a body edge at x = 0 moves to -10, and the background lines up with the frame.
  RECT body = themedParts_.body;
  ::OffsetRect(&body, -client.left, -client.top);
  try {
    Check(UxThemeDLL::DrawThemeBackground(theme_->Get(), dc, TTP_BALLOON, 1, &body),
          L"Error calling UxThemeDLL::DrawThemeBackground()");
  } catch (const XMVN&) {
    OWL::TRect area;
    GetClientRect(&area);
    HBRUSH background = ::CreateSolidBrush(BackgroundColor());
    ::FillRect(dc, &area, background);
    ::DeleteObject(background);
  }
}

LRESULT CBalloonHelp::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The hooks go with the window, because the object may live on after it.
  RemoveHooks();
  // Lets the default handling of the message run as well.
  handled = FALSE;
  return 0;
}

LRESULT CBalloonHelp::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // A sender may pass a DC in wParam; it is painted into directly, without BeginPaint.
  if (wParam) {
    PaintClient(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  PaintClient(dc);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

LRESULT CBalloonHelp::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
  HDC dc = GetWindowDC();
  OWL::TRect client;
  GetClientRect(&client);
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  OWL::TRect window;
  GetWindowRect(&window);
  // The window DC counts from the window's corner, so the client rectangle is shifted to match: a
  // window at (100, 100) with its client corner at (108, 120) gives an offset of (8, 20).
  client = client.OffsetBy(origin.x - window.left, origin.y - window.top);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  PaintFrame(dc);
  ReleaseDC(dc);
  return 0;
}

LRESULT CBalloonHelp::OnNcCalcSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  auto* rect = reinterpret_cast<RECT*>(lParam);  // the first rectangle in both forms
  *rect = BalloonClientRect(*rect, geometry_.quadrant);
  return 0;
}

OWL::TRect CBalloonHelp::CloseButtonRect() {
  OWL::TRect client;
  GetClientRect(&client);
  return OWL::TRect(client.right - closeButtonSize_.cx, client.top, client.right, client.top + closeButtonSize_.cy);
}

// Works out the button's look for a pointer position and repaints it only when that changes. Over
// the button a timer is set as well: once the pointer has left the window no mouse move arrives,
// and OnTimer has to notice it and bring back the flat look.
void CBalloonHelp::TrackCloseButton(const OWL::TPoint& point) {
  UINT state = DFCS_FLAT;
  if (CloseButtonRect().Contains(point)) {
    state = DFCS_HOT | (closeButtonState_ & DFCS_PUSHED);
    SetTimer(kHotTrackTimer, kHotTrackMilliseconds);
  }
  if (state != closeButtonState_) {
    closeButtonState_ = state;
    HDC dc = GetDC();
    DrawCloseButton(dc, CloseButtonRect());
    ReleaseDC(dc);
  }
}

// Losing the capture ends a press, so a later button release no longer counts as a click on the
// close button.
LRESULT CBalloonHelp::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
  if (options_ & kBalloonCloseButton) {
    closeButtonState_ = DFCS_FLAT;
    HDC dc = GetDC();
    DrawCloseButton(dc, CloseButtonRect());
    ReleaseDC(dc);
  }
  return 0;
}

LRESULT CBalloonHelp::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (options_ & kBalloonCloseButton)
    TrackCloseButton(OWL::TPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
  return 0;
}

// The capture brings the release to this window even if the pointer has left it by then. The casts
// to short keep coordinates negative where they are: 0xFFFB is -5.
LRESULT CBalloonHelp::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
  OWL::TPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  if ((options_ & kBalloonCloseButton) && CloseButtonRect().Contains(point)) {
    closeButtonState_ |= DFCS_PUSHED;
    SetCapture();
    HDC dc = GetDC();
    DrawCloseButton(dc, CloseButtonRect());
    ReleaseDC(dc);
  }
  return 0;
}

LRESULT CBalloonHelp::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
  OWL::TPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  // The pushed state is tested before ReleaseCapture, which sends WM_CAPTURECHANGED and so resets
  // it. The balloon closes only if the release, too, falls on the button; dragging off it cancels.
  if ((options_ & kBalloonCloseButton) && (closeButtonState_ & DFCS_PUSHED)) {
    ::ReleaseCapture();
    closeButtonState_ &= ~DFCS_PUSHED;
    if (CloseButtonRect().Contains(point)) Close();
  } else if (!link_.empty()) {
    // Close only posts WM_CLOSE, so link_ still exists for the call that follows.
    Close();
    ::ShellExecuteW(nullptr, nullptr, link_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return 0;
}

LRESULT CBalloonHelp::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam == kHotTrackTimer) {
    // Each timer is stopped when it fires; TrackCloseButton sets this one again while the pointer
    // is still over the button.
    KillTimer(kHotTrackTimer);
    POINT point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (options_ & kBalloonCloseButton) TrackCloseButton(point);
  } else if (wParam == kTimeoutTimer) {
    KillTimer(kTimeoutTimer);
    Close();
  } else {
    handled = FALSE;
  }
  return 0;
}

LRESULT CBalloonHelp::OnActivateApp(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // wParam is zero when the application is losing the activation.
  if (!wParam && (options_ & kBalloonCloseOnDeactivate)) Close();
  return 0;
}

// Paints into a DC supplied by the sender. A request for the frame also paints the client area,
// with the viewport moved to the client corner and put back afterwards; a request for the client
// area alone is drawn unshifted.
LRESULT CBalloonHelp::OnPrint(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  if (lParam & PRF_NONCLIENT) {
    PaintFrame(dc);
    OWL::TRect client = BalloonClientRect(OWL::TRect(0, 0, geometry_.window.Width(), geometry_.window.Height()),
                                          geometry_.quadrant);
    POINT old;
    ::OffsetViewportOrgEx(dc, client.left, client.top, &old);
    PaintClient(dc);
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  } else if (lParam & PRF_CLIENT) {
    PaintClient(dc);
  } else if (lParam & PRF_ERASEBKGND) {
    OWL::TRect client;
    GetClientRect(&client);
    HBRUSH background = ::CreateSolidBrush(BackgroundColor());
    ::FillRect(dc, &client, background);
    ::DeleteObject(background);
  }
  return 0;
}

// The open handle belongs to the old theme, so it is closed. It is opened again at once if the new
// theme also supplies the body, otherwise by the next Get. Before the first launch there is
// nothing to close.
LRESULT CBalloonHelp::OnThemeChanged(UINT, WPARAM, LPARAM, BOOL&) {
  if (!theme_) return 0;
  try {
    theme_->Close();
    if (IsVistaThemed()) theme_->Get();
  } catch (const XMVN&) {
  }
  return 0;
}

}  // namespace WTL
