#pragma once
// How the host program prints for its user, as the presenter of the host's print services
// (the application's and each opened recording's). In the interactive mode Print goes
// through the system's print dialog onto the printer chosen; without a printer the user is
// told so and offered to save the pages as PNG pictures (PagePictures.h). Print Preview
// opens a preview window of the printout's preview pages (PrintPreviewWindow.h). Outside
// the interactive mode (the application's switch off) every request is only run onto the
// print driver's printer-like device and recorded, as without a presenter. The previews one
// command asks for in a row (the Table View hands over a printout for each grid) go into one
// window when the command gathers them (PreviewGathering), which keeps the view they are of
// and its document: the window closes with that view (ClosePreviewsOfView) and with that
// document (ClosePreviewsOf).
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/kymora/interactive/PrintPreviewWindow.h"
#include "platform/zef/HostApplication.h"
#include "platform/zef/HostPrintDocument.h"

namespace Kymora {

// Whether the system knows a printer (local or connected).
bool PrinterInstalled();

class ProgramPrinting : public ZefStandIn::PrintPresenter {
 public:
  // Presents the application's print service; its windows are owned by owner, which the
  // previews' Print asks to print their view (PrintPreviewWindow::PrintMessage).
  ProgramPrinting(ZefStandIn::HostApplication& application, HWND owner);
  // Every service presented goes back to recording only; the previews close.
  ~ProgramPrinting();
  ProgramPrinting(const ProgramPrinting&) = delete;
  ProgramPrinting& operator=(const ProgramPrinting&) = delete;

  // Presents one more print service (kept until withdrawn), or gives it back to recording
  // only.
  void Present(ZefStandIn::HostPrintDocument& service);
  void Withdraw(ZefStandIn::HostPrintDocument& service);

  ZefStandIn::PrintJob Print(ZEF::IZEFPrintout* printout, ULONG mode) override;
  ZefStandIn::PrintJob Preview(ZEF::IZEFPrintout* printout) override;

  // The view a command asks for previews of (its frame) and its document (an identity, not
  // counted).
  struct PreviewedView {
    HWND frame = nullptr;
    IUnknown* document = nullptr;
  };
  // While one lives the previews asked for wait, and when the last goes they open in one
  // window, all their pages in the order they were asked for, as previews of the first one's
  // view. A preview asked for without one is of no view known.
  class PreviewGathering {
   public:
    PreviewGathering(ProgramPrinting& printing, PreviewedView view) : printing_(printing) {
      if (printing_.gatherings_++ == 0) printing_.gatheredView_ = view;
    }
    ~PreviewGathering();
    PreviewGathering(const PreviewGathering&) = delete;
    PreviewGathering& operator=(const PreviewGathering&) = delete;

   private:
    ProgramPrinting& printing_;
  };

  // The preview windows open, the newest last.
  std::vector<PrintPreviewWindow*> OpenPreviews() const;
  // The open preview of that window, or null.
  PrintPreviewWindow* PreviewOfWindow(HWND window) const;
  // The previews of a document's views close (the document is closing).
  void ClosePreviewsOf(IUnknown* document);
  // The previews of a view close (its frame is gone: a preview of it could print nothing).
  void ClosePreviewsOfView(HWND frame);

 private:
  // A window of the previews asked for (told when none had a page).
  void OpenPreview(const std::vector<ZefStandIn::PrintJob>& jobs, const PreviewedView& view);
  // Without a printer: the pages as pictures, when the user wants them.
  ZefStandIn::PrintJob SaveAsPictures(ZEF::IZEFPrintout* printout);
  void ShowError(const std::wstring& text) const;

  struct OpenedPreview {
    std::unique_ptr<PrintPreviewWindow> window;
    IUnknown* document;  // of the view shown, or null
  };
  // The previews that match close.
  void ClosePreviewsWhere(const std::function<bool(const OpenedPreview&)>& closes);

  ZefStandIn::HostApplication& application_;
  HWND owner_;
  std::vector<ZefStandIn::HostPrintDocument*> services_;  // counted
  std::vector<OpenedPreview> previews_;
  int gatherings_ = 0;
  PreviewedView gatheredView_;
  std::vector<ZefStandIn::PrintJob> gathered_;
};

}  // namespace Kymora
