// Kymora.exe, the host program: it starts OLE on its user-interface thread, registers the
// framework's class objects, loads the module, calls its entry point and shuts down in
// order (every module object released before the module unloads).
//
//   Kymora.exe                       runs with a main window until it is closed
//   Kymora.exe --report [module]     loads the module (Vasora.dll beside the program when no
//                                    path is given), writes what the framework recorded to
//                                    standard output, one line per call, and exits
//   Kymora.exe --selftest [module]   the same after running every self-test the module
//                                    registered; exits with 3 when any failed
//   Kymora.exe --document [module]   the same after opening and closing a document of every
//                                    registered document class over a recording
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kymora/HostSession.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostWindows.h"

namespace {

int RunInteractive(Kymora::HostSession& session) {
  ZefStandIn::HostMainWindow main(ZefStandIn::HostMainWindow::Mode::Program);
  session.host().application().SetMainWindow(main.Handle());
  if (!session.LoadModule(Kymora::HostSession::DefaultModulePath())) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  session.host().application().SetMainWindow(nullptr);
  return 0;
}

// Exit code of a self-test run with failures.
constexpr int kSelfTestsFailed = 3;

// The recording the report's documents are opened over: records of these lengths at 1 kHz.
constexpr double kReportInterval = 0.001;

void OpenReportDocuments(Kymora::HostSession& session) {
  ZefStandIn::CallLog& log = session.host().log();
  auto* recording = new ZefStandIn::HostRecording(std::vector<LONG>{1000, 1000}, kReportInterval);
  recording->AddRef();
  auto* view = new ZefStandIn::HostView;
  view->AddRef();
  auto* document = new ZefStandIn::HostDocument(recording, view, &session.host().framework());
  document->AddRef();
  auto* site = new ZefStandIn::RecordingSite(log, static_cast<ZEF::IHostDataObject*>(recording));
  site->AddRef();
  auto* file = new ZefStandIn::HostFileDocument(log, document, site);
  file->AddRef();
  session.OpenAndCloseDocuments(static_cast<ZEF::IHostDocument*>(file));
  log.Add(L"host.sinks-left", std::to_wstring(site->Sinks().size()));
  file->Release();
  site->Release();
  document->Release();
  view->Release();
  recording->Release();
}

int RunReport(Kymora::HostSession& session, const std::wstring& modulePath, bool selfTests, bool documents) {
  bool loaded = session.LoadModule(modulePath);
  int failed = loaded && selfTests ? session.RunSelfTests() : 0;
  if (loaded && documents) OpenReportDocuments(session);
  session.Shutdown();
  for (const std::wstring& line : session.host().log().Lines()) std::printf("%ls\n", line.c_str());
  std::fflush(stdout);
  if (!loaded) return 1;
  return failed ? kSelfTestsFailed : 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring mode = argc > 1 ? argv[1] : L"";
  bool selfTests = mode == L"--selftest";
  bool documents = mode == L"--document";
  bool report = mode == L"--report" || selfTests || documents;
  std::wstring modulePath = argc > 2 ? argv[2] : Kymora::HostSession::DefaultModulePath();
  LocalFree(argv);

  if (OleInitialize(nullptr) != S_OK) return 2;
  int result;
  {
    Kymora::HostSession session;
    result = report ? RunReport(session, modulePath, selfTests, documents) : RunInteractive(session);
  }
  OleUninitialize();
  return result;
}
