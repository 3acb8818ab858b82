#include "platform/kymora/batch/StopEvent.h"

namespace Kymora {
namespace {

// Set before the C runtime starts: plain data, no constructor.
HANDLE stop = nullptr;

// The threads Wine started to run SetStop, the first few: each Ctrl-C gets one of its own.
constexpr LONG kRecordedCtrlCThreads = 8;
HANDLE ctrlCThreads[kRecordedCtrlCThreads] = {};
volatile LONG ctrlCThreadCount = 0;
// As long as a run waits for them: such a thread ends in moments, unless another holds the
// loader's lock, which it takes as it goes (and a thread held so is no hazard).
constexpr DWORD kCtrlCThreadEndMs = 500;

// The test hooks (StopEvent.h), read as Ctrl-C is held.
bool showTaken = false;
DWORD heldThreadMs = 0;

// Past the C runtime, which may not have started.
template <DWORD kSize>
void Say(const char (&line)[kSize]) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line, kSize - 1, &written, nullptr);
}

BOOL WINAPI SetStop(DWORD) {
  // Taken before the stop is set, so that whoever the stop wakes finds it.
  const LONG slot = ::InterlockedIncrement(&ctrlCThreadCount) - 1;
  if (slot < kRecordedCtrlCThreads)
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &ctrlCThreads[slot],
                      SYNCHRONIZE, FALSE, 0);
  ::SetEvent(stop);
  if (showTaken) Say("Kymora: Ctrl-C taken\n");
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
  const DWORD deadline = ::GetTickCount() + kCtrlCThreadEndMs;
  const LONG count = ::InterlockedCompareExchange(&ctrlCThreadCount, 0, 0);
  for (LONG slot = 0; slot < count && slot < kRecordedCtrlCThreads; ++slot) {
    const HANDLE thread = ctrlCThreads[slot];
    const DWORD left = deadline - ::GetTickCount();
    if (thread && left <= kCtrlCThreadEndMs) ::WaitForSingleObject(thread, left);
  }
}

void ReleaseCtrlC() {
  if (!stop) return;
  ::SetConsoleCtrlHandler(&SetStop, FALSE);
  if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace Kymora
