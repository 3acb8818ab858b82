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
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/kymora/HostSession.h"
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

int RunReport(Kymora::HostSession& session, const std::wstring& modulePath, bool selfTests) {
  bool loaded = session.LoadModule(modulePath);
  int failed = loaded && selfTests ? session.RunSelfTests() : 0;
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
  bool report = mode == L"--report" || selfTests;
  std::wstring modulePath = argc > 2 ? argv[2] : Kymora::HostSession::DefaultModulePath();
  LocalFree(argv);

  if (OleInitialize(nullptr) != S_OK) return 2;
  int result;
  {
    Kymora::HostSession session;
    result = report ? RunReport(session, modulePath, selfTests) : RunInteractive(session);
  }
  OleUninitialize();
  return result;
}
