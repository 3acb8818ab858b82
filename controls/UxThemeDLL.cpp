#include "controls/UxThemeDLL.h"

#include <string>

#include "platform/owl/Module.h"

namespace MVNLinkingUtils {
namespace {

bool classicLook = false;

// The library, loaded on the first call of any export. It stays loaded for the life of the
// process: freeing it from a static destructor would run under the loader lock.
OWL::TModule& Library() {
  static OWL::TModule* library = new OWL::TModule(L"uxtheme.dll", /*mustLoad=*/true, /*addToList=*/false);
  return *library;
}

template <class Function>
Function Bind(const char* name) {
  OWL::TModuleProc<Function> proc(Library(), name);
  if (!proc) throw OWL::TXOwl(std::string("uxtheme.dll has no export ") + name);
  return proc.Get();
}

// One entry point per export, bound by the first call of its operation and kept.
#define UXTHEME_PROC(name) \
  static const auto proc = Bind<decltype(&::name)>(#name); \
  return proc

}  // namespace

HTHEME UxThemeDLL::OpenThemeData(HWND window, LPCWSTR classList) {
  UXTHEME_PROC(OpenThemeData)(window, classList);
}

HRESULT UxThemeDLL::CloseThemeData(HTHEME theme) { UXTHEME_PROC(CloseThemeData)(theme); }

HRESULT UxThemeDLL::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect) {
  UXTHEME_PROC(DrawThemeBackground)(theme, dc, part, state, rect, nullptr);
}

HRESULT UxThemeDLL::DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD textFlags,
                                  const RECT* rect) {
  UXTHEME_PROC(DrawThemeText)(theme, dc, part, state, text, -1, textFlags, 0, rect);
}

HRESULT UxThemeDLL::GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE sizeKind,
                                     SIZE* size) {
  UXTHEME_PROC(GetThemePartSize)(theme, dc, part, state, const_cast<RECT*>(rect), sizeKind, size);
}

HRESULT UxThemeDLL::GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD textFlags,
                                       const RECT* bounds, RECT* extent) {
  UXTHEME_PROC(GetThemeTextExtent)(theme, dc, part, state, text, -1, textFlags, bounds, extent);
}

HRESULT UxThemeDLL::GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             HRGN* region) {
  UXTHEME_PROC(GetThemeBackgroundRegion)(theme, dc, part, state, rect, region);
}

BOOL UxThemeDLL::IsThemeActive() { UXTHEME_PROC(IsThemeActive)(); }

BOOL UxThemeDLL::IsAppThemed() {
  static const auto proc = Bind<decltype(&::IsAppThemed)>("IsAppThemed");
  return classicLook ? FALSE : proc();
}

HRESULT UxThemeDLL::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
  UXTHEME_PROC(DrawThemeParentBackground)(window, dc, const_cast<RECT*>(rect));
}

bool UxThemeDLL::SetClassicLook(bool classic) {
  bool previous = classicLook;
  classicLook = classic;
  return previous;
}

}  // namespace MVNLinkingUtils
