#pragma once
// The host document's print service (IHostPrintDocument) and the frame's document view that
// leads to it (IHostDocumentView). The service prints and previews module printouts through
// the print driver and keeps the last job for the host (and tests) to look at; whether
// printing is available is the host's setting.
#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/PrintDriver.h"

namespace ZefStandIn {

class HostPrintDocument : public HostObject<ZEF::IHostPrintDocument> {
 public:
  explicit HostPrintDocument(CallLog& log) : log_(log) {}

  // Prints every page (mode is logged only).
  HRESULT STDMETHODCALLTYPE Print(ZEF::IZEFPrintout* printout, ULONG mode) override;
  // Previews every page.
  HRESULT STDMETHODCALLTYPE PrintOther(ZEF::IZEFPrintout* printout) override;
  HRESULT STDMETHODCALLTYPE CanPrint(VARIANT_BOOL* canPrint) override;
  HRESULT STDMETHODCALLTYPE PrintDocument() override;

  void SetCanPrint(bool canPrint) { canPrint_ = canPrint; }
  const PrintJob& LastJob() const { return lastJob_; }

 private:
  CallLog& log_;
  bool canPrint_ = true;
  PrintJob lastJob_;
};

class HostDocumentView : public HostObject<ZEF::IHostDocumentView> {
 public:
  // printDocument (may be null) is held with a reference.
  explicit HostDocumentView(HostPrintDocument* printDocument);
  ~HostDocumentView() override;

  // The print service, or null and E_NOINTERFACE without one.
  HRESULT STDMETHODCALLTYPE GetPrintDocument(ZEF::IHostPrintDocument** out) override;

 private:
  HostPrintDocument* printDocument_;
};

}  // namespace ZefStandIn
