#pragma once
// The main grid's toolbar below its vertical scroll bar: one themed toggle button whose
// command (1006) goes to the grid and flips its "always show latest row" state; its glyph is
// the framework's PNG 1005, its tip the command enabler's text.
#include <memory>

#include "controls/UxButtonGadget.h"
#include "controls/UxGadgetWindow.h"
#include "platform/owl/CommandEnabler.h"

namespace Gdiplus {
class Bitmap;
}

namespace TVF_Grid {

constexpr const wchar_t* kShowLatestTip = L"Toggle 'always show latest row when sampling'";

// The framework's "PNG" resource copied into a 32-bit premultiplied bitmap (the caller owns
// it), or null.
Gdiplus::Bitmap* LoadPngAsPargbBitmap(UINT id);

class SnapGadgetWindowBase : public MVNControls::UxBorderlessGadgetWindow {
 public:
  SnapGadgetWindowBase(OWL::TWindow* parent, OWL::TFont* font = nullptr);
  ~SnapGadgetWindowBase() override;

  void SetupWindow() override;
  // The toggle button (the window owns it); null before the set-up.
  UxCustomButtonGadget* Button() const { return button_; }

 protected:
  bool EvEraseBkgnd(HDC dc) override;
  void CeShowLatest(OWL::TCommandEnabler& enabler);

 private:
  UxCustomButtonGadget* button_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> glyph_;  // until the button takes it

  DECLARE_RESPONSE_TABLE(SnapGadgetWindowBase);
};

}  // namespace TVF_Grid
