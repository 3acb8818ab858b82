// Ctrl-C held from the program's load on (StopEvent.h): a TLS callback of the program, which
// the system calls as the program loads, before its C runtime and its main. Built into each
// program whose batch run stops in order. Such a program also ends, through the C runtime's
// exit (its main's return), only once the threads of the Ctrl-Cs it took have ended: a run's
// starter takes the Ctrl-C it passes on to its run, and ends as that run ends.
#include <windows.h>

#include "platform/kymora/batch/StopEvent.h"

namespace {

void NTAPI HoldCtrlCAtLoad(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) Kymora::HoldCtrlC();
}

// Destroyed as the C runtime's exit runs, before it ends the process.
struct CtrlCThreadsAwaitedAtExit {
  ~CtrlCThreadsAwaitedAtExit() { Kymora::AwaitCtrlCThreads(); }
} ctrlCThreadsAwaitedAtExit;

}  // namespace

// Between the C runtime's first and last TLS callbacks (.CRT$XLA and .CRT$XLZ), in the order
// of their sections' names.
extern "C" {
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK kymoraHoldCtrlCAtLoad = &HoldCtrlCAtLoad;
}
