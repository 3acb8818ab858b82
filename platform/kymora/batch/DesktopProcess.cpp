#include "platform/kymora/batch/DesktopProcess.h"

#include <cstdio>
#include <vector>

#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/SystemPaths.h"
#include "platform/kymora/TestPause.h"
#include "platform/kymora/batch/StopEvent.h"

namespace Kymora {
namespace {

// A handle closed when it goes.
struct Owned {
  HANDLE handle;
  ~Owned() {
    if (handle) ::CloseHandle(handle);
  }
};

// The job list of a process's start (Windows 10 on; the build targets Windows 7, whose headers
// leave it out): attribute 13, an input.
constexpr DWORD_PTR kJobListAttribute = ProcThreadAttributeValue(13, FALSE, TRUE, FALSE);

// The processes this one has started so far, counted as the hook counts them.
int startsMade = 0;

// The test hook's pause once the system has made the process of this start, before it returns
// (DesktopProcess.h).
void PauseOnceMade(int start, DWORD process) {
  const std::wstring file = PauseFile();
  if (file.empty() || EnvironmentValue(L"KYMORA_BATCH_PAUSE_IN_START") != std::to_wstring(start)) return;
  PauseWhile(file, "in start " + std::to_string(start) + ", its process " + std::to_string(process) + " made");
}

// Starts a process in `job` from its first moment, so that no moment leaves it outside the job
// while this one may end: one started first and assigned after (the system's only way before
// the job list of a process's start) stays, where this process is killed in between, suspended
// for good and ended by nothing. Where the system knows no job list, it is started suspended and
// assigned before it runs. `startup` holds everything but its list; false when nothing runs.
bool StartInJob(const wchar_t* program, std::wstring& commandLine, BOOL inheritHandles, const wchar_t* folder,
                STARTUPINFOW startup, HANDLE job, PROCESS_INFORMATION& started) {
  const int start = ++startsMade;
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  STARTUPINFOEXW extended = {};
  extended.StartupInfo = startup;
  extended.StartupInfo.cb = sizeof extended;
  extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &size)) return false;
  struct Attributes {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~Attributes() { ::DeleteProcThreadAttributeList(list); }
  } attributes{extended.lpAttributeList};
  if (::UpdateProcThreadAttribute(attributes.list, 0, kJobListAttribute, &job, sizeof job, nullptr,
                                  nullptr) &&
      ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, inheritHandles, EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, folder, &extended.StartupInfo, &started)) {
    PauseOnceMade(start, started.dwProcessId);
    return true;
  }
  if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, inheritHandles, CREATE_SUSPENDED, nullptr,
                        folder, &startup, &started))
    return false;
  PauseOnceMade(start, started.dwProcessId);
  if (!::AssignProcessToJobObject(job, started.hProcess)) {
    const DWORD reason = ::GetLastError();
    ::TerminateProcess(started.hProcess, 1);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    ::SetLastError(reason);
    return false;
  }
  ::ResumeThread(started.hThread);
  return true;
}

// The desktop's shell started in the job, its process handle inheritable; null when it does not
// start. Only Wine's desktops are given their window by that shell: elsewhere none is started.
HANDLE StartDesktopShell(std::wstring& desktop, HANDLE job) {
  if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return nullptr;
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (!length || length >= MAX_PATH) return nullptr;
  const std::wstring shell = std::wstring(system) + L"\\explorer.exe";
  std::wstring commandLine = L"\"" + shell + L"\" /desktop";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.data();
  PROCESS_INFORMATION started = {};
  if (!StartInJob(shell.c_str(), commandLine, FALSE, system, startup, job, started)) return nullptr;
  Owned process{started.hProcess}, thread{started.hThread};
  HANDLE inherited = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), started.hProcess, ::GetCurrentProcess(), &inherited, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    ::TerminateProcess(started.hProcess, 1);
    return nullptr;
  }
  return inherited;
}

// An event the program inherits, its handle's value in `variable` until the program starts.
struct InheritedEvent {
  explicit InheritedEvent(const wchar_t* variable) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    handle = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    ::SetEnvironmentVariableW(variable, handle ? std::to_wstring(reinterpret_cast<UINT_PTR>(handle)).c_str() : nullptr);
  }
  ~InheritedEvent() {
    if (handle) ::CloseHandle(handle);
  }
  InheritedEvent(const InheritedEvent&) = delete;
  InheritedEvent& operator=(const InheritedEvent&) = delete;
  HANDLE handle;
};

}  // namespace

std::wstring RunDesktopName(DWORD processId) { return kRunDesktopPrefix + std::to_wstring(processId); }

bool RunOnDesktop(const std::wstring& program, std::wstring commandLine, std::wstring desktop, int& exitCode) {
  if (program.size() >= MAX_PATH) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // The run goes when this process does: a job that ends its processes with its last handle.
  Owned job{::CreateJobObjectW(nullptr, nullptr)};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job.handle ||
      !::SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return false;
  Owned shell{StartDesktopShell(desktop, job.handle)};
  const std::wstring shellHandle = std::to_wstring(reinterpret_cast<UINT_PTR>(shell.handle));
  ::SetEnvironmentVariableW(kDesktopShellVariable, shell.handle ? shellHandle.c_str() : nullptr);
  // The program waits for this process's stop too: a Ctrl-C that reaches this one goes on to it.
  const std::wstring stopHandle = std::to_wstring(reinterpret_cast<UINT_PTR>(StopEvent()));
  ::SetEnvironmentVariableW(kStopVariable, StopEvent() ? stopHandle.c_str() : nullptr);
  InheritedEvent ended(kEndedVariable);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION run = {};
  const bool started = StartInJob(program.c_str(), commandLine, TRUE, nullptr, startup, job.handle, run);
  // The program has its copy of the environment: the handles go with this call.
  const DWORD reason = ::GetLastError();
  for (const wchar_t* variable : {kDesktopShellVariable, kStopVariable, kEndedVariable})
    ::SetEnvironmentVariableW(variable, nullptr);
  ::SetLastError(reason);
  if (!started) return false;
  Owned process{run.hProcess}, thread{run.hThread};
  ::WaitForSingleObject(run.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(run.hProcess, &code);
  // Whatever its code, one the program did not say it ended with is no end of its own, and came
  // without its reason: a kill (0 under Wine), or Wine's own end of a process it cannot go on
  // with (1, its message silenced by WINEDEBUG).
  if (::WaitForSingleObject(ended.handle, 0) != WAIT_OBJECT_0) {
    const std::string given = code ? " (exit code " + std::to_string(code) + ")" : "";
    std::fprintf(stderr, "Kymora analyze: the run was killed before it ended%s; the next run into its output folder "
                         "finishes what it left there\n", given.c_str());
    code = kInternalFailure;
  }
  exitCode = static_cast<int>(code);
  return true;
}

}  // namespace Kymora
