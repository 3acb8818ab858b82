#include "platform/kymora/batch/RunDesktop.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/kymora/SystemPaths.h"
#include "platform/kymora/batch/DesktopProcess.h"

namespace Kymora {
namespace {

// As long as Wine waits for a desktop's shell it started.
constexpr DWORD kShellWaitMs = 10000;

// The handle whose value an inherited variable holds, the variable removed (not for the
// programs this one starts); null where it is not set.
HANDLE TakeInheritedHandle(const wchar_t* variable) {
  wchar_t value[32] = {};
  const DWORD length = ::GetEnvironmentVariableW(variable, value, 32);
  if (!length || length >= 32) return nullptr;
  ::SetEnvironmentVariableW(variable, nullptr);
  return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(value, nullptr, 10)));
}

// The run's end, which the starter waits for.
HANDLE starterEnded = nullptr;

std::wstring ObjectName(HANDLE object) {
  wchar_t name[256] = {};
  return ::GetUserObjectInformationW(object, UOI_NAME, name, sizeof name - sizeof name[0], nullptr) ? name : L"";
}

}  // namespace

bool OnDesktopOfItsOwn() {
  return ObjectName(::GetThreadDesktop(::GetCurrentThreadId())).rfind(kRunDesktopPrefix, 0) == 0;
}

void WaitForDesktopShell() {
  const HANDLE shell = TakeInheritedHandle(kDesktopShellVariable);
  if (!shell) return;
  const DWORD waited = ::WaitForInputIdle(shell, kShellWaitMs);
  if (std::getenv("KYMORA_BATCH_SHOW_SHELL_WAIT"))
    std::fprintf(stderr, "Kymora: the desktop's shell, process %lu: WaitForInputIdle gave %lu\n",
                 static_cast<unsigned long>(::GetProcessId(shell)), static_cast<unsigned long>(waited));
  ::CloseHandle(shell);
}

HANDLE FollowStarter() {
  starterEnded = TakeInheritedHandle(kEndedVariable);
  return TakeInheritedHandle(kStopVariable);
}

void TellStarterTheRunEnded() {
  if (starterEnded) ::SetEvent(starterEnded);
}

bool RunOnDesktopOfItsOwn(int& exitCode) {
  // Named after this process, so that two runs never meet on one.
  const std::wstring name = RunDesktopName(::GetCurrentProcessId());
  HDESK desktop = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desktop) return false;
  struct DesktopHandle {
    HDESK handle;
    ~DesktopHandle() { ::CloseDesktop(handle); }
  } desktopHandle{desktop};
  const std::wstring program = ModuleFileName(nullptr);
  if (program.empty()) return false;
  return RunOnDesktop(program, ::GetCommandLineW(), ObjectName(::GetProcessWindowStation()) + L"\\" + name, exitCode);
}

}  // namespace Kymora
