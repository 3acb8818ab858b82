// Ctrl-C held from the program's load on (StopEvent.h): a TLS callback of the program, which
// the system calls as the program loads, before its C runtime and its main. Built into each
// program whose batch run stops in order.
#include <windows.h>

#include "platform/kymora/batch/StopEvent.h"

namespace {

void NTAPI HoldCtrlCAtLoad(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) Kymora::HoldCtrlC();
}

}  // namespace

// Between the C runtime's first and last TLS callbacks (.CRT$XLA and .CRT$XLZ), in the order
// of their sections' names.
extern "C" {
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK kymoraHoldCtrlCAtLoad = &HoldCtrlCAtLoad;
}
