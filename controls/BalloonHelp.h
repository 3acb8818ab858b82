#pragma once
// The balloon help window: a rounded body with a stem pointing at an anchor on the screen,
// an optional 16 x 16 icon, a bold title and a wrapped message. Drawn with the tool tip's
// visual style where the application is themed (Vista and later), else as a classic balloon
// in the tool-tip colours. It never takes the focus, closes itself on the events its options
// select, and with option 0x1000 deletes itself after its window is gone.
//
// Thread hooks: one hook of each kind per thread, installed for the first balloon that asks
// and removed with the last; each event goes to every registered balloon of the thread in
// registration order, so several balloons live side by side, each with its own hooks.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <string>

#include "controls/BalloonLayout.h"
#include "platform/atl/Window.h"

namespace WTL {

// Options.
enum : DWORD {
  kBalloonCloseButton = 0x0001,
  kBalloonShadow = 0x0002,
  kBalloonTopmost = 0x0004,
  kBalloonCloseOnLButtonDown = 0x0008,
  kBalloonCloseOnMButtonDown = 0x0010,
  kBalloonCloseOnRButtonDown = 0x0020,
  kBalloonCloseOnLButtonUp = 0x0040,
  kBalloonCloseOnMButtonUp = 0x0080,
  kBalloonCloseOnRButtonUp = 0x0100,
  kBalloonCloseOnMouseMove = 0x0200,
  kBalloonCloseOnKeyDown = 0x0400,
  kBalloonCloseOnDeactivate = 0x0800,
  kBalloonDeleteThisOnClose = 0x1000,
  kBalloonNoFadeIn = 0x2000,
  kBalloonNoFadeOut = 0x4000,
  kBalloonDontShow = 0x8000,
  kBalloonLaunchOptions = 0x7E38,  // what LaunchBalloon sets
};

// The themed balloon's failures.
constexpr HRESULT kThemeCallFailed = static_cast<HRESULT>(0xA0048210);

class CBalloonHelp : public ATL::CWindowImpl<CBalloonHelp, ATL::CWindow, ATL::CWinTraits<0x56000000, 0>> {
 public:
  DECLARE_WND_CLASS_EX(L"XPBalloonHelp", CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

  CBalloonHelp();
  ~CBalloonHelp() override;

  // The anchor becomes the centre of the window's rectangle (it does not follow the window).
  void SetAnchorCentre(HWND window);
  void SetIcon(LPCWSTR systemIconId);
  // Creates (or re-texts) and shows the balloon; false when its window cannot be created.
  bool LaunchBalloon(const wchar_t* message, HWND owner, const wchar_t* title);
  // Hides the balloon and lets its window close.
  void Close();

  DWORD Options() const { return options_; }
  const BalloonGeometry& Geometry() const { return geometry_; }
  // Balloon objects alive in the process.
  static int LiveCount();

  int mouseMoveTolerance = 3;  // pixels

  BEGIN_MSG_MAP(CBalloonHelp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
    MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_ACTIVATEAPP, OnActivateApp)
    MESSAGE_HANDLER(WM_PRINT, OnPrint)
    MESSAGE_HANDLER(WM_THEMECHANGED, OnThemeChanged)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnThemeChanged)
  END_MSG_MAP()

  void OnFinalMessage(HWND window) override;

  // The hook procedures' view of a balloon: each kind's event, then the next hook.
  enum HookKind { kKeyboardHook, kMouseHook, kCallWndRetHook, kHookKinds };
  void OnHookEvent(HookKind kind, int code, WPARAM wParam, LPARAM lParam);

 private:
  class Theme;

  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&) { return MA_NOACTIVATE; }
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnActivateApp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnThemeChanged(UINT, WPARAM, LPARAM, BOOL&);

  void Layout();
  OWL::TRect ScreenRect();
  OWL::TSize Header(HDC dc, OWL::TRect rect, bool draw);
  OWL::TSize Message(HDC dc, int top, bool draw);
  OWL::TSize CloseButtonSize();
  void DrawCloseButton(HDC dc, const OWL::TRect& rect);
  OWL::TRect CloseButtonRect();
  void PaintFrame(HDC dc);
  void PaintClient(HDC dc);
  // The themed body under the client area (the classic colours where the theme fails).
  void PaintThemedBody(HDC dc);
  HRGN MakeRegion();
  void TrackCloseButton(const OWL::TPoint& point);
  bool IsThemed() const;
  bool IsVistaThemed() const;
  COLORREF TextColor() const;
  COLORREF BackgroundColor() const;
  void InstallHook(HookKind kind);
  void RemoveHooks();

  DWORD options_ = 3;
  UINT timeout_ = 0;  // milliseconds, 0: none
  HFONT titleFont_ = nullptr;
  HFONT contentFont_ = nullptr;  // the stock GUI font unless set
  std::wstring content_;
  std::wstring link_;  // never set from outside: the shell opens nothing that came from elsewhere
  OWL::TPoint anchor_;
  HWND anchorWindow_ = nullptr;
  OWL::TPoint anchorOffset_;
  OWL::TRect screen_;
  HIMAGELIST imageList_ = nullptr;
  OWL::TPoint launchPosition_;
  UINT closeButtonState_ = DFCS_FLAT;
  DWORD format_ = 0x2111;
  Theme* theme_ = nullptr;
  BalloonGeometry geometry_{};
  ThemedBalloonParts themedParts_{};
  OWL::TSize closeButtonSize_{14, 14};
  bool hooked_[kHookKinds] = {};
};

}  // namespace WTL
