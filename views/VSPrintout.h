#pragma once
// VSPrintout: the one-page printout of a view. The host drives it as every ZEFPrintout; its
// page is the view's DrawTo into the page's rectangle, with the printer as attribute device
// context while previewing and none while printing. It carries the host's printout owner,
// asked of the view's document's host interface.
#include "hostbinding/docview/Printout.h"

namespace Vasora {

class VSViewBase;

class VSPrintout : public ZEFPrintout {
 public:
  // title: the view's title.
  VSPrintout(VSViewBase& view, const MVN::String& title);

  void PrintPage(ULONG page, OWL::TDC& dc, const OWL::TRect& rect) override;

 private:
  VSViewBase& view_;
};

}  // namespace Vasora
