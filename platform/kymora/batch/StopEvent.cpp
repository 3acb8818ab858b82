#include "platform/kymora/batch/StopEvent.h"

namespace Kymora {
namespace {

// Set before the C runtime starts: plain data, no constructor.
HANDLE stop = nullptr;

BOOL WINAPI SetStop(DWORD) {
  ::SetEvent(stop);
  return TRUE;
}

}  // namespace

void HoldCtrlC() {
  if (stop) return;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  stop = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  if (!stop || !::SetConsoleCtrlHandler(&SetStop, TRUE)) return;
  if (::GetEnvironmentVariableW(L"KYMORA_BATCH_SHOW_CTRL_C_HELD", nullptr, 0)) {
    static const char kHeld[] = "Kymora: Ctrl-C held\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kHeld, sizeof kHeld - 1, &written, nullptr);
  }
}

HANDLE StopEvent() {
  HoldCtrlC();
  return stop;
}

void ReleaseCtrlC() {
  if (!stop) return;
  ::SetConsoleCtrlHandler(&SetStop, FALSE);
  if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace Kymora
