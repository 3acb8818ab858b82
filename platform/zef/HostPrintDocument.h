#pragma once
// The print interface of a host document: what a document's views reach through their
// document (the host document interface's op 5). It counts the print requests.
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostPrintDocument : public HostObject<ZEF::IHostPrintDocument> {
 public:
  HRESULT STDMETHODCALLTYPE CanPrint(VARIANT_BOOL* canPrint) override {
    if (!canPrint) return E_POINTER;
    *canPrint = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PrintDocument() override {
    ++printRequests;
    return S_OK;
  }

  int printRequests = 0;
};

}  // namespace ZefStandIn
