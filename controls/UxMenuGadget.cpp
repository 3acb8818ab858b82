/*
 * Runs a popup menu from a button press. The press handler marks the button pressed, tracks the
 * menu until it closes, discards a click that would reopen it and then cancels the pressed state.
 * The release handlers cancel that state too if it is still set. The gadget owns its popup object
 * and takes its caption from the menu unless the derived button is given one.
 */
#include "controls/UxMenuGadget.h"

namespace MVN {
namespace {
constexpr int kMenuTextLength = 512;  // characters read of the first item
}  // namespace

UxMenuGadget::UxMenuGadget(HMENU menu, OWL::TWindow* commandTarget, Gdiplus::Bitmap* image, int themeClassSelector,
                           int textStyle, TType type, bool enabled, TState state, bool sharedGlyph, int numChars)
    : UxCustomButtonGadget(image, themeClassSelector, textStyle, type, enabled, state, sharedGlyph, numChars),
      popup_(new OWL::TPopupMenu(menu)), commandTarget_(commandTarget) {
  SetShrinkWrap(true, true);
  std::wstring first = popup_->GetMenuString(0, kMenuTextLength);
  if (!first.empty()) SetText(first.c_str(), true);
  SetAlign(Center);
  // Replaces the numChars handed to the base: a caption of "Open" gives 4.
  SetNumChars(static_cast<int>(GetText().size()));
}

UxMenuGadget::~UxMenuGadget() { delete popup_; }

void UxMenuGadget::CancelStillPressed(const OWL::TPoint& point) {
  // The press handler may already have cancelled by the time a release arrives, hence the test.
  if (IsPressed()) CancelPressed(point, false);
}

void UxMenuGadget::LButtonDown(UINT, const OWL::TPoint& point) {
  BeginPressed(point);
  OWL::TGadgetWindow* window = GetGadgetWindow();
  if (!window || !window->GetHandle()) return;
  // The two corners are mapped as two points from client to screen coordinates, which menu
  // tracking needs.
  OWL::TRect screen = GetBounds();
  ::MapWindowPoints(window->GetHandle(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
  TPMPARAMS exclusion{};
  exclusion.cbSize = sizeof exclusion;
  exclusion.rcExclude = screen;
  // Does not return until the menu is closed. The corner given is the button's own top left; the
  // excluded rectangle is what keeps the menu off the button.
  popup_->TrackPopupMenu(TPM_VERTICAL, screen.left, screen.top, commandTarget_ ? commandTarget_->GetHandle() : nullptr,
                         &exclusion);
  // The click that closed the menu must not open it again.
  MSG pending;
  // Only looks at first, so that a click outside the button stays queued for normal handling.
  if (::PeekMessageW(&pending, window->GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
    // The coordinates are signed: a low word of 0xFFFB is -5, not 65531.
    OWL::TPoint at(static_cast<short>(LOWORD(pending.lParam)), static_cast<short>(HIWORD(pending.lParam)));
    if (GetBounds().Contains(at)) ::PeekMessageW(&pending, window->GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
  }
  CancelStillPressed(point);
}

void UxMenuGadget::RButtonDown(UINT, const OWL::TPoint&) {}
void UxMenuGadget::LButtonUp(UINT, const OWL::TPoint& point) { CancelStillPressed(point); }
void UxMenuGadget::RButtonUp(UINT, const OWL::TPoint& point) { CancelStillPressed(point); }

UxButtonMenuGadget::UxButtonMenuGadget(HMENU menu, OWL::TWindow* commandTarget, const MVN::String& caption,
                                       Gdiplus::Bitmap* image, int themeClassSelector, int textStyle, TState state,
                                       bool sharedGlyph, int numChars, bool enabled, TType type)
    : UxMenuGadget(menu, commandTarget, image, themeClassSelector, textStyle, type, enabled, state, sharedGlyph,
                   numChars) {
  if (!caption.IsEmpty()) {
    SetText(caption, true);
    Invalidate(true);
  }
  // Undoes the base constructor's shrink wrapping of the width; the height still follows the
  // content.
  SetShrinkWrap(false, true);
}

}  // namespace MVN
