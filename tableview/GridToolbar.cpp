/*
 * Builds a strip with one toggle button, whose glyph is loaded when the window is set up, and lets
 * the parent's themed background show behind it.
 */
#include "tableview/GridToolbar.h"

#include <objidl.h>
#include <gdiplus.h>

#include "controls/GdiPlusBitmap.h"
#include "controls/UxThemeDLL.h"
#include "tableview/GridControl.h"
#include "tableview/GridEvents.h"
#include "tableview/TableViewResources.h"

namespace TVF_Grid {

namespace {
// Button layout, in pixels.
constexpr OWL::TEdges kButtonMargins{1, 3, 1, 4};  // left, top, right, bottom
constexpr OWL::TEdges kButtonBorders{3, 3, 3, 3};
}  // namespace

// The call inside needs its leading :: because this function hides the global one of the same
// name.
Gdiplus::Bitmap* LoadPngAsPargbBitmap(UINT id) {
  OWL::TModule* module = OwnModule(nullptr);
  return ::LoadPngAsPargbBitmap(module ? module->GetHandle() : nullptr, id);
}

DEFINE_RESPONSE_TABLE1(SnapGadgetWindowBase, MVNControls::UxBorderlessGadgetWindow)
  EV_COMMAND_ENABLE(kCmdToggleShowLatest, CeShowLatest),
END_RESPONSE_TABLE;

SnapGadgetWindowBase::SnapGadgetWindowBase(OWL::TWindow* parent, OWL::TFont* font)
    : UxBorderlessGadgetWindow(parent, font) {
  EnableTooltip(true);
}

// Defined here, where gdiplus.h is included, because unique_ptr needs the complete Bitmap type to
// delete it.
SnapGadgetWindowBase::~SnapGadgetWindowBase() = default;

void SnapGadgetWindowBase::SetupWindow() {
  // A repeated set-up first takes out and frees the previous button, so the window does not end up
  // with two.
  if (button_) delete Remove(*button_);
  button_ = new UxCustomButtonGadget(kCmdToggleShowLatest, IDP_SHOW_LATEST, OWL::TButtonGadget::NonExclusive,
                                     OWL::TButtonGadget::Up);
  button_->Flags &= ~OWL::TGadget::kNoIdleEnable;  // its enabler runs at idle time
  glyph_.reset(LoadPngAsPargbBitmap(IDP_SHOW_LATEST));
  // release() hands the new glyph to the button; SetImage returns the image it replaces, which has
  // to be freed here.
  delete button_->SetImage(0, glyph_.release());
  button_->SetShrinkWrap(true, true);
  button_->Margins = kButtonMargins;
  button_->Borders = kButtonBorders;
  Insert(*button_);
  UxBorderlessGadgetWindow::SetupWindow();
}

bool SnapGadgetWindowBase::EvEraseBkgnd(HDC dc) {
  if (SUCCEEDED(MVNLinkingUtils::UxThemeDLL::DrawThemeParentBackground(GetHandle(), dc, nullptr))) return true;
  return UxBorderlessGadgetWindow::EvEraseBkgnd(dc);  // no themes: the layer's own background
}

void SnapGadgetWindowBase::CeShowLatest(OWL::TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetText(kShowLatestTip);
}

}  // namespace TVF_Grid
