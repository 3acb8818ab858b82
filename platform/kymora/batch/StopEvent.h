#pragma once
// A batch run's stop: an event that each Ctrl-C sets (under Wine a SIGINT, which Wine hands to
// the program as Ctrl-C), from the moment the program loads. Wine ends a program at once, with
// exit code 0, on a Ctrl-C that comes before the program takes Ctrl-C up, and main comes a good
// while after a program's start: so Kymora.exe and the launcher hold Ctrl-C from their load on
// (StopAtLoad.cpp, in each), and those of Kymora.exe's modes that do not stop so give it back.
// Kernel calls only, as the launcher's code is.
#include <windows.h>

namespace Kymora {

// Holds Ctrl-C from now on: each one sets the stop, and the program goes on. At the program's
// load, before its C runtime starts, and on the stop's first use.
//
// For tests, which signal a run as it loads and count the signals its stop took: with
// KYMORA_BATCH_SHOW_CTRL_C_HELD set, it says on standard error that the program holds Ctrl-C
// ("Kymora: Ctrl-C held") once it does, and "Kymora: Ctrl-C taken" each time a Ctrl-C has set
// the stop. With KYMORA_BATCH_HOLD_CTRL_C_THREADS set to N, each Ctrl-C's thread that the run's
// end waits for stays N milliseconds once it has set the stop, as a thread slow to end would,
// and says so as it begins and ends that stay ("Kymora: Ctrl-C thread held", "Kymora: Ctrl-C
// thread let go"); a run whose end waits passes with N under that wait's half second.
void HoldCtrlC();

// The stop, inheritable, so that a program this one starts may wait for it too (DesktopProcess.h).
HANDLE StopEvent();

// Before the program ends itself: waits, half a second at the most, for the threads that took
// the Ctrl-Cs to end; from now on a Ctrl-C's thread does not end, and the process ends it where
// it waits. Wine runs each Ctrl-C's handlers on a thread it starts for it, which ends as they
// return; a program that ends itself while such a thread is ending dies now and then of a fault
// in Wine's end of that thread (SIGSEGV), fails an assertion of ld.so, or ends with exit code 1,
// not its own. A thread that has ended, one that waits, or one held before it ends (by the
// loader's lock), is no hazard.
void AwaitCtrlCThreads();

// Gives Ctrl-C back to the system, which ends the program on it; ends it at once, as the system
// does, when one came already (once its thread has ended).
void ReleaseCtrlC();

}  // namespace Kymora
