#pragma once
// What a view's frame gives as its document view (IHostDocumentView): the way from the
// frame to the host document's print interface.
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPrintDocument.h"

namespace ZefStandIn {

class HostDocumentView : public HostObject<ZEF::IHostDocumentView> {
 public:
  // printDocument (may be null) is held with a reference.
  explicit HostDocumentView(HostPrintDocument* printDocument);
  ~HostDocumentView() override;

  // The print interface, or null and E_NOINTERFACE without one.
  HRESULT STDMETHODCALLTYPE GetPrintDocument(ZEF::IHostPrintDocument** out) override;

 private:
  HostPrintDocument* printDocument_;
};

}  // namespace ZefStandIn
