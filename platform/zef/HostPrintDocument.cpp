/*
 * Passes a print or preview to the installed presenter, or to the driver without one, and appends
 * the job that comes back; the job's result is what the module gets.
 */
#include "platform/zef/HostPrintDocument.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostPrintDocument::Print(ZEF::IZEFPrintout* printout, ULONG mode) {
  return MVN::GuardedCall([&] {
    lastMode = mode;
    jobs_.push_back(presenter_ ? presenter_->Print(printout, mode) : PrintDriver::Print(printout));
    // Set on the recorded job afterwards, so that the mode is there whether presenter or driver
    // made it.
    jobs_.back().mode = mode;
    return jobs_.back().result;
  });
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::PrintOther(ZEF::IZEFPrintout* printout) {
  return MVN::GuardedCall([&] {
    jobs_.push_back(presenter_ ? presenter_->Preview(printout) : PrintDriver::Preview(printout));
    return jobs_.back().result;
  });
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::CanPrint(VARIANT_BOOL* canPrint) {
  if (!canPrint) return E_POINTER;
  *canPrint = canPrint_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostPrintDocument::PrintDocument() {
  ++printRequests;
  return S_OK;
}

}  // namespace ZefStandIn
