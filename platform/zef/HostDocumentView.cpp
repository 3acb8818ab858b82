/*
 * Leads from a view's frame to the print document, holding one reference for its own lifetime and
 * giving the caller another, which the caller must release.
 */
#include "platform/zef/HostDocumentView.h"

namespace ZefStandIn {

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
