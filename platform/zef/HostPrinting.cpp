/*
 * Answers a module's print calls by writing a log entry, running the printout through the driver
 * and keeping the job it gives back. Just the last job is held, so a preview replaces an earlier
 * print. The document view holds one reference to this service and hands out another to its
 * caller.
 */
#include "platform/zef/HostPrinting.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostPrintDocument::Print(ZEF::IZEFPrintout* printout, ULONG mode) {
  return MVN::GuardedCall([&] {
    log_.Add(L"print.print", std::to_wstring(mode));
    // The driver is not given the mode, so the log entry is the one place where it shows.
    lastJob_ = PrintDriver::Print(printout);
    return lastJob_.result;
  });
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::PrintOther(ZEF::IZEFPrintout* printout) {
  return MVN::GuardedCall([&] {
    log_.Add(L"print.preview");
    lastJob_ = PrintDriver::Preview(printout);
    return lastJob_.result;
  });
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::CanPrint(VARIANT_BOOL* canPrint) {
  if (!canPrint) return E_POINTER;
  *canPrint = canPrint_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::PrintDocument() {
  return MVN::GuardedCall([&] { log_.Add(L"print.document"); });
}

HostDocumentView::HostDocumentView(HostPrintDocument* printDocument) : printDocument_(printDocument) {
  if (printDocument_) printDocument_->AddRef();
}

HostDocumentView::~HostDocumentView() {
  if (printDocument_) printDocument_->Release();
}

HRESULT STDMETHODCALLTYPE HostDocumentView::GetPrintDocument(ZEF::IHostPrintDocument** out) {
  if (!out) return E_POINTER;
  *out = printDocument_;
  if (!printDocument_) return E_NOINTERFACE;
  printDocument_->AddRef();
  return S_OK;
}

}  // namespace ZefStandIn
