#include "platform/kymora/ViewReport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/zef/CommandServices.h"
#include "platform/zef/HostWindows.h"

namespace Kymora {

namespace {

// The module's menu command of its Analysis View, and the view's status bar (control 101,
// whose text is the status text).
constexpr wchar_t kAnalysisViewCommand[] = L"Pressure|&Analysis View";
constexpr int kStatusBarId = 101;

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  if (window) ::GetWindowTextW(window, text, 256);
  return text;
}

// The formats on the clipboard, the two picture formats by name, in ascending order.
std::wstring ClipboardFormats() {
  std::vector<UINT> formats;
  if (::OpenClipboard(nullptr)) {
    for (UINT format = ::EnumClipboardFormats(0); format; format = ::EnumClipboardFormats(format))
      formats.push_back(format);
    ::CloseClipboard();
  }
  std::sort(formats.begin(), formats.end());
  std::wstring text;
  for (UINT format : formats) {
    if (!text.empty()) text += L' ';
    text += format == CF_ENHMETAFILE ? L"CF_ENHMETAFILE" : format == CF_METAFILEPICT ? L"CF_METAFILEPICT"
                                                                                      : std::to_wstring(format);
  }
  return text;
}

}  // namespace

void ReportAnalysisView(HostSession& session, ZefStandIn::HostFileChain& chain) {
  ZefStandIn::ZefHost& host = session.host();
  ZefStandIn::CallLog& log = host.log();
  ZefStandIn::HostMainWindow main;
  host.application().SetMainWindow(main.Handle());
  {
    std::unique_ptr<ZefStandIn::ModuleDocument> document = session.OpenDocument(chain.HostDocumentInterface());
    if (!document) return;
    document->SendAutomationMessage(L"VS_Analyze");
    auto* commands = host.framework().ServiceObject<ZefStandIn::CommandBindingService>(ZEF::kServiceCommandBinding);
    const ULONG command = commands ? commands->CommandAt(kAnalysisViewCommand) : 0;
    document->Execute(command);
    ZefStandIn::RunWaitingMessages();
    if (host.DocumentViews().empty()) {
      log.Add(L"host.view-missing", kAnalysisViewCommand);
    } else {
      ZefStandIn::OpenedView& view = *host.DocumentViews().back().view;
      HWND window = view.Window();
      log.Add(L"host.view-class", ClassOf(window));
      log.Add(L"host.view-title", TextOf(window));
      log.Add(L"host.view-status", TextOf(::GetDlgItem(window, kStatusBarId)));
      // The keys go to the window that had the focus when the view opened: a window of another
      // program on the same display can take the focus from this one while the report runs.
      HWND keys = ::GetFocus();
      if (keys != window && !::IsChild(window, keys)) keys = window;
      for (UINT key : {VK_RIGHT, VK_END}) {
        ::PostMessageW(keys, WM_KEYDOWN, key, 1);
        ::PostMessageW(keys, WM_KEYUP, key, 0xC0000001);
        ZefStandIn::RunWaitingMessages();
        log.Add(L"host.view-status", TextOf(::GetDlgItem(window, kStatusBarId)));
      }
      view.SendHostMessage(ZEF::kMessageCopy);
      log.Add(L"host.clipboard", ClipboardFormats());
      ZefStandIn::HostPrintDocument& printer = chain.Document().PrintDocument();
      printer.ResetJobs();
      view.SendHostMessage(ZEF::kMessagePrint);
      const ZefStandIn::PrintJob& job = printer.LastJob();
      log.Add(L"host.printed", std::to_wstring(job.pages.size()) + L" " + job.title);
    }
    document->Close();
  }
  host.application().SetMainWindow(nullptr);
}

}  // namespace Kymora
