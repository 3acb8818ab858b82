/*
 * Turns a view's print requests into something the user sees: a printout on a chosen printer, PNG
 * files or a preview window. Each print service presented is held by a counted pointer and points
 * back at this object until it is withdrawn or the object ends. Preview requests open a window at
 * once, or collect in one shared list while a gathering is alive and open when the last gathering
 * is destroyed. A request the user declines comes back to its caller with S_FALSE and no pages.
 */
#include "platform/kymora/interactive/ProgramPrinting.h"

#include <commdlg.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/OutputSet.h"
#include "platform/kymora/interactive/FileDialogs.h"
#include "platform/kymora/interactive/PagePictures.h"

namespace Kymora {
namespace {

// A request the user did not carry out: nothing printed, nothing failed.
ZefStandIn::PrintJob NotPrinted(ZefStandIn::PrintJob job = {}) {
  job.pages.clear();
  // S_FALSE is a success code, so a caller that tests with FAILED does not take a declined request
  // for an error.
  job.result = S_FALSE;
  return job;
}

std::wstring ErrorText(HRESULT result) { return Wide(SystemReason(static_cast<DWORD>(result))); }

}  // namespace

bool PrinterInstalled() {
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  // With no buffer the call can only report the bytes it would need. The count stays 0 even when
  // there are printers, so the size is what tells.
  return needed > 0;
}

ProgramPrinting::ProgramPrinting(ZefStandIn::HostApplication& application, HWND owner)
    : application_(application), owner_(owner) {
  Present(application.PrintService());
}

ProgramPrinting::~ProgramPrinting() {
  // The preview windows go first. Each service is then made to forget this object before its
  // reference is dropped, since others may hold the service and keep it alive.
  previews_.clear();
  for (ZefStandIn::HostPrintDocument* service : services_) {
    service->SetPresenter(nullptr);
    service->Release();
  }
}

void ProgramPrinting::Present(ZefStandIn::HostPrintDocument& service) {
  service.AddRef();
  services_.push_back(&service);
  service.SetPresenter(this);
}

void ProgramPrinting::Withdraw(ZefStandIn::HostPrintDocument& service) {
  auto found = std::find(services_.begin(), services_.end(), &service);
  // A service that is not in the list is left alone: releasing it would drop a reference this
  // object does not hold.
  if (found == services_.end()) return;
  services_.erase(found);
  service.SetPresenter(nullptr);
  service.Release();
}

ZefStandIn::PrintJob ProgramPrinting::Print(ZEF::IZEFPrintout* printout, ULONG) {
  if (!application_.Interactive()) return ZefStandIn::PrintDriver::Print(printout);
  if (!PrinterInstalled()) return SaveAsPictures(printout);
  // The system's dialog warns of no printer by itself unless told not to: the host says it.
  PRINTDLGW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.Flags = PD_RETURNDC | PD_NOWARNING | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
  const BOOL chosen = ::PrintDlgW(&dialog);
  // A cancelled dialog and a failed one both return FALSE; the extended error tells them apart,
  // being 0 for a cancel.
  const DWORD error = chosen ? 0 : ::CommDlgExtendedError();
  // The dialog allocates these two blocks and leaves them to its caller, so they are freed
  // whatever the answer was.
  if (dialog.hDevMode) ::GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) ::GlobalFree(dialog.hDevNames);
  if (chosen) {
    ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::PrintOn(printout, dialog.hDC);
    ::DeleteDC(dialog.hDC);
    if (FAILED(job.result)) ShowError(L"The printout could not be printed: " + ErrorText(job.result) + L".");
    return job;
  }
  // The system may list a printer and the dialog still find none it can use; the user then gets
  // the same offer of pictures.
  if (error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES) return SaveAsPictures(printout);
  if (error) {
    wchar_t text[96];
    std::swprintf(text, 96, L"The print dialog could not be shown (error 0x%04lX).", static_cast<unsigned long>(error));
    ShowError(text);
  }
  return NotPrinted();
}

ZefStandIn::PrintJob ProgramPrinting::SaveAsPictures(ZEF::IZEFPrintout* printout) {
  const int answer = ::MessageBoxW(owner_, L"No printer is installed. Save the pages as PNG pictures instead?",
                                   kProgramCaption, MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return NotPrinted();
  // The pages as the printer-like device prints them, named after the printout's title.
  ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::Print(printout);
  if (FAILED(job.result) || job.pages.empty()) {
    ShowError(L"The printout gave no pages to save.");
    return job;
  }
  const std::wstring path = AskPicturesFile(owner_, job.title);
  if (path.empty()) return NotPrinted(std::move(job));
  try {
    SavePagesAsPng(job.pages, path);
  } catch (const std::exception& failure) {
    ShowError(L"The pages were not saved: " + Wide(failure.what()) + L".");
    return NotPrinted(std::move(job));
  }
  return job;
}

ZefStandIn::PrintJob ProgramPrinting::Preview(ZEF::IZEFPrintout* printout) {
  ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::Preview(printout);
  if (!application_.Interactive()) return job;
  // The caller gets the job back in both cases, so the list or the window works from a copy.
  if (gatherings_ > 0)
    gathered_.push_back(job);
  else
    OpenPreview({job}, PreviewedView{});
  return job;
}

ProgramPrinting::PreviewGathering::~PreviewGathering() {
  if (--printing_.gatherings_ > 0 || printing_.gathered_.empty()) return;
  try {
    // The exchange empties the shared list and view before the window is built, so a failure
    // leaves nothing behind for the next gathering. The exception is caught here because one that
    // leaves a destructor ends the program.
    printing_.OpenPreview(std::exchange(printing_.gathered_, {}), std::exchange(printing_.gatheredView_, {}));
  } catch (const std::exception& failure) {
    printing_.ShowError(L"The preview cannot be shown: " + Wide(failure.what()) + L".");
  }
}

void ProgramPrinting::OpenPreview(const std::vector<ZefStandIn::PrintJob>& jobs, const PreviewedView& view) {
  // True for an empty list as well, so the window is never built without a page.
  if (std::all_of(jobs.begin(), jobs.end(), [](const ZefStandIn::PrintJob& job) { return job.pages.empty(); })) {
    ShowError(L"The printout has no pages to preview.");
    return;
  }
  // The windows the user closed go.
  previews_.erase(std::remove_if(previews_.begin(), previews_.end(),
                                 [](const OpenedPreview& preview) { return !preview.window->Handle(); }),
                  previews_.end());
  previews_.push_back({std::make_unique<PrintPreviewWindow>(owner_, jobs, view.frame), view.document});
}

std::vector<PrintPreviewWindow*> ProgramPrinting::OpenPreviews() const {
  std::vector<PrintPreviewWindow*> open;
  for (const OpenedPreview& preview : previews_)
    if (preview.window->Handle()) open.push_back(preview.window.get());
  return open;
}

PrintPreviewWindow* ProgramPrinting::PreviewOfWindow(HWND window) const {
  for (PrintPreviewWindow* preview : OpenPreviews())
    if (window && preview->Handle() == window) return preview;
  return nullptr;
}

void ProgramPrinting::ClosePreviewsOf(IUnknown* document) {
  ClosePreviewsWhere([document](const OpenedPreview& preview) { return preview.document == document; });
}

void ProgramPrinting::ClosePreviewsOfView(HWND frame) {
  // A preview opened without a gathering has a null frame; the test keeps a null argument from
  // matching it.
  ClosePreviewsWhere([frame](const OpenedPreview& preview) { return frame && preview.window->ViewFrame() == frame; });
}

void ProgramPrinting::ClosePreviewsWhere(const std::function<bool(const OpenedPreview&)>& closes) {
  // Taken out of the list before their windows go: what a window's end sets off sees the rest.
  std::vector<OpenedPreview> closing;
  for (auto preview = previews_.begin(); preview != previews_.end();) {
    if (closes(*preview)) {
      closing.push_back(std::move(*preview));
      preview = previews_.erase(preview);
    } else {
      ++preview;
    }
  }
}

void ProgramPrinting::ShowError(const std::wstring& text) const {
  ::MessageBoxW(owner_, text.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace Kymora
