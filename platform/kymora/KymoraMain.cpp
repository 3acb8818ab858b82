// Kymora.exe, the host program: it starts OLE on its user-interface thread, registers the
// framework's class objects, loads the module, calls its entry point and shuts down in
// order (every module object released before the module unloads).
//
//   Kymora.exe                       runs with a main window until it is closed
//   Kymora.exe --report [module]     loads the module (Vasora.dll beside the program when no
//                                    path is given), writes what the framework recorded to
//                                    standard output, one line per call, and exits
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/kymora/HostSession.h"

namespace {

constexpr wchar_t kMainWindowClass[] = L"KymoraMainWindow";

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateMainWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, kMainWindowClass, L"Kymora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                         CW_USEDEFAULT, 800, 600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

int RunInteractive(Kymora::HostSession& session) {
  HWND main = CreateMainWindow();
  session.host().application().SetMainWindow(main);
  if (!session.LoadModule(Kymora::HostSession::DefaultModulePath())) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  session.host().application().SetMainWindow(nullptr);
  return 0;
}

int RunReport(Kymora::HostSession& session, const std::wstring& modulePath) {
  bool loaded = session.LoadModule(modulePath);
  session.Shutdown();
  for (const std::wstring& line : session.host().log().Lines()) std::printf("%ls\n", line.c_str());
  std::fflush(stdout);
  return loaded ? 0 : 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool report = argc > 1 && std::wstring(argv[1]) == L"--report";
  std::wstring modulePath = argc > 2 ? argv[2] : Kymora::HostSession::DefaultModulePath();
  LocalFree(argv);

  if (OleInitialize(nullptr) != S_OK) return 2;
  int result;
  {
    Kymora::HostSession session;
    result = report ? RunReport(session, modulePath) : RunInteractive(session);
  }
  OleUninitialize();
  return result;
}
