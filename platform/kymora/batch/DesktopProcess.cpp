#include "platform/kymora/batch/DesktopProcess.h"

namespace Kymora {
namespace {

// A handle closed when it goes.
struct Owned {
  HANDLE handle;
  ~Owned() {
    if (handle) ::CloseHandle(handle);
  }
};

}  // namespace

std::wstring RunDesktopName(DWORD processId) { return kRunDesktopPrefix + std::to_wstring(processId); }

bool RunOnDesktop(const std::wstring& program, std::wstring commandLine, std::wstring desktop, int& exitCode) {
  // The run goes when this process does: a job that ends its processes with its last handle.
  Owned job{::CreateJobObjectW(nullptr, nullptr)};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job.handle ||
      !::SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION run = {};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &run))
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
