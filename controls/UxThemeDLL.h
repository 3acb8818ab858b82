#pragma once
// The visual-styles library bound at run time: each export is looked up on its first call,
// so the module loads where the library is missing. The binding never decides whether
// controls are themed; callers test IsWinXPOrLater and IsAppThemed first.
#include <windows.h>
#include <uxtheme.h>

namespace MVNLinkingUtils {

class UxThemeDLL {
 public:
  // A library that cannot be loaded throws OWL::TXInvalidModule, an export that cannot be
  // found OWL::TXOwl, both at the first call of the export.
  static HTHEME OpenThemeData(HWND window, LPCWSTR classList);
  static HRESULT CloseThemeData(HTHEME theme);
  static HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect);
  static HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD textFlags,
                               const RECT* rect);
  static HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE sizeKind,
                                  SIZE* size);
  static HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD textFlags,
                                    const RECT* bounds, RECT* extent);
  static HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region);
  static BOOL IsThemeActive();
  static BOOL IsAppThemed();
  static HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);

  // While set, IsAppThemed answers false, so every control takes its classic look (the
  // system offers no way to turn themes off for one process). Returns the previous value.
  static bool SetClassicLook(bool classic);
};

}  // namespace MVNLinkingUtils
