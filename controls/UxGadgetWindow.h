#pragma once
// Themed gadget windows: gadget windows of the window class "UxGadgetWindow" that keep the
// theme data of the button class for their gadgets and follow theme changes; the borderless
// variant is a child without a border whose background is its parent's.
#include <windows.h>
#include <uxtheme.h>

#include "platform/owl/Gadget.h"

namespace MVNControls {

class UxGadgetWindow : public OWL::TGadgetWindow {
 public:
  UxGadgetWindow(OWL::TWindow* parent, OWL::TFont* font = nullptr);
  ~UxGadgetWindow() override;

  const wchar_t* GetClassName() override { return L"UxGadgetWindow"; }
  void SetupWindow() override;

  HTHEME Theme() const { return theme_; }
  int ThemeClassSelector() const { return themeClass_; }
  bool IsTrackingLeave() const { return tracking_; }

 protected:
  LRESULT EvThemeChanged(WPARAM, LPARAM);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvMouseLeave();
  bool EvEraseBkgnd(HDC dc) override;

 private:
  bool tracking_ = false;
  HTHEME theme_ = nullptr;
  int themeClass_ = 1;

  DECLARE_RESPONSE_TABLE(UxGadgetWindow);
};

class UxBorderlessGadgetWindow : public UxGadgetWindow {
 public:
  UxBorderlessGadgetWindow(OWL::TWindow* parent, OWL::TFont* font = nullptr);
  void SetupWindow() override;
};

}  // namespace MVNControls
