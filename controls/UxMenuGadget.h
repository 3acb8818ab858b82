#pragma once
// Menu buttons: themed buttons that drop a popup menu below themselves (above when there is
// no room), without covering the button; the chosen command goes to the command target.
#include "controls/UxButtonGadget.h"
#include "foundation/String.h"
#include "platform/owl/Menu.h"

namespace MVN {

class UxMenuGadget : public UxCustomButtonGadget {
 public:
  // The popup is a copy of menu; the caption is the text of its first item, centred.
  UxMenuGadget(HMENU menu, OWL::TWindow* commandTarget, Gdiplus::Bitmap* image, int themeClassSelector, int textStyle,
               TType type, bool enabled, TState state, bool sharedGlyph, int numChars);
  ~UxMenuGadget() override;

  const wchar_t* GetGadgetClassName() const override { return L"UxMenuGadget"; }
  void LButtonDown(UINT modKeys, const OWL::TPoint& point) override;
  void RButtonDown(UINT modKeys, const OWL::TPoint& point) override;
  void LButtonUp(UINT modKeys, const OWL::TPoint& point) override;
  void RButtonUp(UINT modKeys, const OWL::TPoint& point) override;

  const OWL::TPopupMenu& Popup() const { return *popup_; }

 private:
  void CancelStillPressed(const OWL::TPoint& point);

  OWL::TPopupMenu* popup_;
  OWL::TWindow* commandTarget_;
};

class UxButtonMenuGadget : public UxMenuGadget {
 public:
  // A caption that is not empty replaces the menu's first item text.
  UxButtonMenuGadget(HMENU menu, OWL::TWindow* commandTarget, const MVN::String& caption, Gdiplus::Bitmap* image,
                     int themeClassSelector, int textStyle, TState state, bool sharedGlyph, int numChars,
                     bool enabled, TType type);
  const wchar_t* GetGadgetClassName() const override { return L"UxButtonMenuGadget"; }
};

}  // namespace MVN
