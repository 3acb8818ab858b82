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
  if (stop) ::SetConsoleCtrlHandler(&SetStop, TRUE);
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
