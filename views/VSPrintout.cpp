#include "views/VSPrintout.h"

#include "views/VSViewBase.h"

namespace Vasora {

namespace {

// The host's printout owner of the view's document (null without one).
MVN::COMPtr<ZEF::IHostPrintoutOwner> PrintoutOwner(VSViewBase& view) {
  Doc* document = view.Document();
  return MVN::COMPtr<ZEF::IHostPrintoutOwner>::Query(document ? document->HostDocumentInterface() : nullptr);
}

}  // namespace

VSPrintout::VSPrintout(VSViewBase& view, const MVN::String& title)
    : ZEFPrintout(title, PrintoutOwner(view).get()), view_(view) {}

void VSPrintout::PrintPage(ULONG, OWL::TDC& dc, const OWL::TRect& rect) { view_.DrawTo(dc, PrinterDC(), rect); }

}  // namespace Vasora
