#include "platform/kymora/batch/StopEvent.h"

namespace Kymora {
namespace {

// Set before the C runtime starts: plain data, no constructor.
HANDLE stop = nullptr;

// The threads Wine started to run SetStop that the run's end waits for (each Ctrl-C gets one of
// its own); one that has ended gives its slot to the next. Recorded under the lock, which the
// end takes to close the record (`ending`): it finds each Ctrl-C's thread recorded, or none to
// come.
SRWLOCK ctrlCThreadsLock = SRWLOCK_INIT;
HANDLE ctrlCThreads[MAXIMUM_WAIT_OBJECTS] = {};
DWORD ctrlCThreadCount = 0;
bool ending = false;
// As long as a run waits for them: such a thread ends in moments, unless another holds the
// loader's lock, which it takes as it goes (and a thread held so is no hazard).
constexpr DWORD kCtrlCThreadEndMs = 500;

// The test hooks (StopEvent.h), read as Ctrl-C is held.
bool showTaken = false;
DWORD heldThreadMs = 0;

// The record's lock, held while this lives.
class ThreadsLocked {
 public:
  ThreadsLocked() { ::AcquireSRWLockExclusive(&ctrlCThreadsLock); }
  ~ThreadsLocked() { ::ReleaseSRWLockExclusive(&ctrlCThreadsLock); }
  ThreadsLocked(const ThreadsLocked&) = delete;
  ThreadsLocked& operator=(const ThreadsLocked&) = delete;
};

// Past the C runtime, which may not have started.
template <DWORD kSize>
void Say(const char (&line)[kSize]) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line, kSize - 1, &written, nullptr);
}

// Records the calling thread for the run's end to wait for; false where the end has begun, or
// no slot or handle is to be had.
bool RecordThisThread() {
  const ThreadsLocked locked;
  if (ending) return false;
  for (DWORD slot = 0; slot < ctrlCThreadCount;) {
    if (::WaitForSingleObject(ctrlCThreads[slot], 0) != WAIT_OBJECT_0) {
      ++slot;
      continue;
    }
    ::CloseHandle(ctrlCThreads[slot]);
    ctrlCThreads[slot] = ctrlCThreads[--ctrlCThreadCount];
  }
  if (ctrlCThreadCount == MAXIMUM_WAIT_OBJECTS ||
      !::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                         &ctrlCThreads[ctrlCThreadCount], SYNCHRONIZE, FALSE, 0))
    return false;
  ++ctrlCThreadCount;
  return true;
}

BOOL WINAPI SetStop(DWORD) {
  // Recorded before the stop is set, so that whoever the stop wakes finds it.
  const bool awaited = RecordThisThread();
  ::SetEvent(stop);
  if (showTaken) Say("Kymora: Ctrl-C taken\n");
  // A thread the end does not wait for never ends, and so is no hazard: the process ends it
  // where it waits.
  if (!awaited) ::Sleep(INFINITE);
  if (heldThreadMs) {
    Say("Kymora: Ctrl-C thread held\n");
    ::Sleep(heldThreadMs);
    Say("Kymora: Ctrl-C thread let go\n");
  }
  return TRUE;
}

// The number a test hook's variable holds, 0 where it is not set.
DWORD HookNumber(const wchar_t* variable) {
  wchar_t digits[16] = {};
  if (::GetEnvironmentVariableW(variable, digits, 16) >= 16) return 0;
  DWORD number = 0;
  for (const wchar_t* at = digits; *at >= L'0' && *at <= L'9'; ++at) number = number * 10 + (*at - L'0');
  return number;
}

}  // namespace

void HoldCtrlC() {
  if (stop) return;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  stop = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  if (!stop) return;
  showTaken = ::GetEnvironmentVariableW(L"KYMORA_BATCH_SHOW_CTRL_C_HELD", nullptr, 0) != 0;
  heldThreadMs = HookNumber(L"KYMORA_BATCH_HOLD_CTRL_C_THREADS");
  if (!::SetConsoleCtrlHandler(&SetStop, TRUE)) return;
  if (showTaken) Say("Kymora: Ctrl-C held\n");
}

HANDLE StopEvent() {
  HoldCtrlC();
  return stop;
}

void AwaitCtrlCThreads() {
  {
    const ThreadsLocked locked;
    ending = true;
  }
  // No thread records itself from here on.
  if (ctrlCThreadCount) ::WaitForMultipleObjects(ctrlCThreadCount, ctrlCThreads, TRUE, kCtrlCThreadEndMs);
}

void ReleaseCtrlC() {
  if (!stop) return;
  ::SetConsoleCtrlHandler(&SetStop, FALSE);
  if (::WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) return;
  AwaitCtrlCThreads();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace Kymora
