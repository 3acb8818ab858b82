#pragma once
// A bitmap shown in a static control of a dialog (control 1056), the colour of its top-left
// pixel drawn as transparent over the 3-D face colour. The control reports clicks.
#include "platform/owl/Gdi.h"
#include "platform/owl/Static.h"

namespace MVNControls {

class BitmapWindow : public OWL::TStatic {
 public:
  static constexpr int kControlId = 1056;

  // Takes ownership of the bitmap (null: the face colour alone).
  BitmapWindow(OWL::TWindow* parent, OWL::TBitmap* bitmap);
  ~BitmapWindow() override;

  void SetupWindow() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  // The control's size when it was set up: the part of the bitmap that is drawn.
  const OWL::TRect& SourceExtent() const { return sourceExtent_; }

 private:
  OWL::TBitmap* bitmap_;
  OWL::TRect sourceExtent_;

  DECLARE_RESPONSE_TABLE(BitmapWindow);
};

}  // namespace MVNControls
