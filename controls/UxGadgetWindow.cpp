/*
 * Holds one theme handle over the life of the window object: the constructor opens it, a theme
 * change replaces it and the destructor closes it. Mouse moves and leaves share a flag that tells
 * whether leave tracking is on. Erasing tries the parent's themed background when that is asked
 * for and themes are in use, and otherwise goes to the base class.
 */
#include "controls/UxGadgetWindow.h"

#include <utility>

#include "controls/GdiPlusBitmap.h"
#include "controls/UxThemeDLL.h"
#include "hostbinding/util/WindowUtils.h"

namespace MVNControls {

using MVNLinkingUtils::UxThemeDLL;

DEFINE_RESPONSE_TABLE1(UxGadgetWindow, OWL::TGadgetWindow)
  EV_MESSAGE(WM_THEMECHANGED, EvThemeChanged),
  EV_WM_MOUSEMOVE,
  EV_WM_MOUSELEAVE,
END_RESPONSE_TABLE;

UxGadgetWindow::UxGadgetWindow(OWL::TWindow* parent, OWL::TFont* font)
    : OWL::TGadgetWindow(parent, Horizontal, font, nullptr) {
  // The window does not exist yet; the visual styles accept a null window.
  if (IsWinXPOrLater()) theme_ = UxThemeDLL::OpenThemeData(nullptr, ThemeClassName(themeClass_));
}

UxGadgetWindow::~UxGadgetWindow() {
  if (theme_) UxThemeDLL::CloseThemeData(theme_);
}

void UxGadgetWindow::SetupWindow() { OWL::TGadgetWindow::SetupWindow(); }

LRESULT UxGadgetWindow::EvThemeChanged(WPARAM, LPARAM) {
  // The member is cleared with the close, so that the destructor cannot close the old handle again
  // if none is opened in its place.
  if (theme_) UxThemeDLL::CloseThemeData(std::exchange(theme_, nullptr));
  if (IsWinXPOrLater()) theme_ = UxThemeDLL::OpenThemeData(GetHandle(), ThemeClassName(themeClass_));
  // Comes after the handle is replaced, so that Theme() gives the new one during the layout.
  LayoutSession();
  return theme_ != nullptr;
}

void UxGadgetWindow::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  // If the request returns false the flag stays false, and the next move asks again.
  if (!tracking_) {
    tracking_ = TrackMouseLeave();
  }
  OWL::TGadgetWindow::EvMouseMove(modKeys, point);
}

void UxGadgetWindow::EvMouseLeave() {
  OWL::TGadgetWindow::EvMouseLeave();
  tracking_ = false;
}

bool UxGadgetWindow::EvEraseBkgnd(HDC dc) {
  if (ParentBackground && theme_ && UxThemeDLL::IsAppThemed()) {
    RECT client = GetClientRect();
    if (SUCCEEDED(UxThemeDLL::DrawThemeParentBackground(GetHandle(), dc, &client))) return true;
  }
  return OWL::TGadgetWindow::EvEraseBkgnd(dc);
}

UxBorderlessGadgetWindow::UxBorderlessGadgetWindow(OWL::TWindow* parent, OWL::TFont* font)
    : UxGadgetWindow(parent, font) {
  // Set before the window exists, since it is created with the style in Attr.
  Attr.Style = (Attr.Style & ~WS_BORDER) | WS_CHILD;
}

void UxBorderlessGadgetWindow::SetupWindow() {
  UxGadgetWindow::SetupWindow();
  ParentBackground = true;
}

}  // namespace MVNControls
