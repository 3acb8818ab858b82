#pragma once
// The print interface of a host document: what a document's views reach through their
// document (the host document interface's op 5) or through their frame's document view. It
// is the host's print service: it prints and previews module printouts through the print
// driver and keeps every job since the last reset, counts the print requests, and says
// whether printing is available (the host's setting). The host application's op 20 gives the
// same service. A host program that shows print requests to its user (a printer, files, a
// preview window) installs a presenter, which then makes every job; without one the driver
// runs each printout onto its printer-like device and the job is only recorded.
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/PrintDriver.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

// What the host program does with a print request; the job it gives back is recorded.
class PrintPresenter {
 public:
  virtual PrintJob Print(ZEF::IZEFPrintout* printout, ULONG mode) = 0;
  virtual PrintJob Preview(ZEF::IZEFPrintout* printout) = 0;

 protected:
  ~PrintPresenter() = default;
};

class HostPrintDocument : public HostObject<ZEF::IHostPrintDocument> {
 public:
  // Prints every page.
  HRESULT STDMETHODCALLTYPE Print(ZEF::IZEFPrintout* printout, ULONG mode) override;
  // Previews every page.
  HRESULT STDMETHODCALLTYPE PrintOther(ZEF::IZEFPrintout* printout) override;
  HRESULT STDMETHODCALLTYPE CanPrint(VARIANT_BOOL* canPrint) override;
  HRESULT STDMETHODCALLTYPE PrintDocument() override;

  void SetCanPrint(bool canPrint) { canPrint_ = canPrint; }
  // Not owned; null goes back to recording only.
  void SetPresenter(PrintPresenter* presenter) { presenter_ = presenter; }
  const PrintJob& LastJob() const { return jobs_.empty() ? noJob_ : jobs_.back(); }
  const std::vector<PrintJob>& Jobs() const { return jobs_; }
  void ResetJobs() { jobs_.clear(); }

  int printRequests = 0;  // PrintDocument calls
  ULONG lastMode = 0;     // the mode of the last Print

 private:
  bool canPrint_ = true;
  PrintPresenter* presenter_ = nullptr;
  std::vector<PrintJob> jobs_;
  PrintJob noJob_;
};

}  // namespace ZefStandIn
