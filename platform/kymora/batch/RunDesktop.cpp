#include "platform/kymora/batch/RunDesktop.h"

#include <windows.h>

#include <string>

namespace Kymora {
namespace {

constexpr wchar_t kDesktopPrefix[] = L"Kymora batch ";

std::wstring ObjectName(HANDLE object) {
  wchar_t name[256] = {};
  return ::GetUserObjectInformationW(object, UOI_NAME, name, sizeof name - sizeof name[0], nullptr) ? name : L"";
}

// A handle closed when it goes.
struct Owned {
  HANDLE handle;
  ~Owned() {
    if (handle) ::CloseHandle(handle);
  }
};

}  // namespace

bool OnDesktopOfItsOwn() {
  return ObjectName(::GetThreadDesktop(::GetCurrentThreadId())).rfind(kDesktopPrefix, 0) == 0;
}

bool RunOnDesktopOfItsOwn(int& exitCode) {
  // Named after this process, so that two runs never meet on one.
  const std::wstring name = kDesktopPrefix + std::to_wstring(::GetCurrentProcessId());
  HDESK desktop = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desktop) return false;
  struct DesktopHandle {
    HDESK handle;
    ~DesktopHandle() { ::CloseDesktop(handle); }
  } desktopHandle{desktop};
  // The run goes when this process does: a job that ends its processes with its last handle.
  Owned job{::CreateJobObjectW(nullptr, nullptr)};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job.handle ||
      !::SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return false;

  wchar_t program[MAX_PATH] = {};
  if (!::GetModuleFileNameW(nullptr, program, MAX_PATH)) return false;
  std::wstring commandLine = ::GetCommandLineW();
  std::wstring desktopPath = ObjectName(::GetProcessWindowStation()) + L"\\" + name;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktopPath.data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION run = {};
  if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &run))
    return false;
  Owned process{run.hProcess}, thread{run.hThread};
  if (!::AssignProcessToJobObject(job.handle, run.hProcess)) {
    ::TerminateProcess(run.hProcess, 1);
    return false;
  }
  ::ResumeThread(run.hThread);
  ::WaitForSingleObject(run.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(run.hProcess, &code);
  exitCode = static_cast<int>(code);
  return true;
}

}  // namespace Kymora
