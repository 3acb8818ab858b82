#pragma once
// The zoom control beside a data pane's scroll bar: a borderless themed gadget window, a
// sibling of the data window, with compress and expand buttons, a ratio button that shows the
// pane's ratio and drops the ratio menu ("XCOMPRESSEXPAND"), and, by its style bits, a
// "scroll while sampling" toggle (bit 31) and an auto-scale button (bit 29); bit 28 clips
// its siblings. The pane does the arithmetic: the control hands it the buttons, the menu's
// items and their enabling, and shows the ratio it is given. Images and the menu come from
// the window's module.
#include <windows.h>

#include "controls/UxButtonGadget.h"
#include "controls/UxGadgetWindow.h"
#include "controls/UxMenuGadget.h"
#include "tracepane/PaneControlWindow.h"
#include "tracepane/PaneControls.h"

namespace KymoDraw {

class DataPane;

class ZoomControlWin : public PaneControlWindow<MVNControls::UxBorderlessGadgetWindow, ZoomControl> {
 public:
  enum : int { kToggleId = 102, kExpandId = 103, kCompressId = 109, kAutoScaleId = 213, kRatioId = 214 };
  enum : ULONG { kClipSiblings = 0x10000000, kAutoScaleButton = 0x20000000, kScrollToggle = 0x80000000 };

  // Throws the window layer's error when the ratio menu cannot be loaded.
  ZoomControlWin(OWL::TWindow* parent, DataPane& owner, ULONG style);

  // ---- ZoomControl.
  // An empty rectangle hides the control, any other shows it there.
  void MoveWindow(const RECT& rect) override;
  void FormatRatio(MVN::String& text, LONGLONG numerator, LONGLONG denominator) override;
  void SetRatio(LONGLONG numerator, LONGLONG denominator) override;
  // The gadgets' size, as high as the ratio button.
  void GetDesiredSize(SIZE& size) override;
  void SetRatioText(const MVN::String& text) override;
  // An empty text gives the standard tip back.
  void SetAutoScaleTip(const MVN::String& text) override;
  void SetScrollButtonState(bool on) override;
  void GetMenuRatio(Rational& ratio, int id) override;
  void Invalidate() override;

  using UxBorderlessGadgetWindow::GetDesiredSize;
  void SetupWindow() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void EvCommandEnable(OWL::TCommandEnabler& enabler) override;

  MVN::UxButtonMenuGadget& RatioButton() const { return *ratio_; }
  UxSizableButtonGadget* ScrollToggle() const { return toggle_; }

 protected:
  void EvSize(UINT sizeType, const OWL::TSize& size);
  void EvInitMenuPopup(HMENU popup, UINT index, bool systemMenu);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void CmCompress();
  void CmExpand();
  void CmToggle();
  void CmAutoScale();
  void CeCompress(OWL::TCommandEnabler& enabler);
  void CeExpand(OWL::TCommandEnabler& enabler);
  void CeRatio(OWL::TCommandEnabler& enabler);
  void CeToggle(OWL::TCommandEnabler& enabler);
  void CeAutoScale(OWL::TCommandEnabler& enabler);

 private:
  // The texts of the window's module, loaded once.
  const MVN::String& Text(UINT id);
  void EnableZoomKind(OWL::TCommandEnabler& enabler, int kind, UINT tip);
  void ShowTips(bool show);

  DataPane& owner_;
  MVN::UxButtonMenuGadget* ratio_ = nullptr;      // owned by the window, as every gadget
  UxSizableButtonGadget* toggle_ = nullptr;
  UxSizableButtonGadget* expand_ = nullptr;
  UxSizableButtonGadget* compress_ = nullptr;
  UxSizableButtonGadget* autoScale_ = nullptr;
  MVN::String autoScaleTip_;

  DECLARE_RESPONSE_TABLE(ZoomControlWin);
};

}  // namespace KymoDraw
