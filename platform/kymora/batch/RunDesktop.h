#pragma once
// A desktop of the batch run's own for the views it draws. Every program of a Wine prefix
// shares one wineserver, and with it the default desktop, whose window is made by whichever
// program came first: one started without a display leaves it unable to hold windows until
// the server ends, and one whose display goes away takes the other programs' windows with
// it. A program meets its desktop as it loads (the common controls ask for it before main),
// so the run starts this program again on a new desktop of its own, made with this run's
// display, and goes with it. (scripts/run's launcher, DesktopLauncher.cpp, starts it on such a
// desktop at once.)
#include <windows.h>

namespace Kymora {

// True in the program that runs on such a desktop.
bool OnDesktopOfItsOwn();

// Waits until the desktop's shell that RunOnDesktop started for this program takes input
// (10 s at most), so that the program's first window finds the desktop's window made; at once
// where none was started.
//
// For tests: with KYMORA_BATCH_SHOW_SHELL_WAIT set, it says on standard error which process it
// waited for and what the wait gave ("the desktop's shell, process 36: WaitForInputIdle gave 0").
void WaitForDesktopShell();

// For the program RunOnDesktop started (DesktopProcess.h), early: takes what its starter passes
// on, and returns the starter's stop (an event that a Ctrl-C reaching the starter sets); null
// where no starter passes one on.
HANDLE FollowStarter();

// Tells the starter that the run ended of itself, whatever its exit code, once it has given its
// reason: an end without it reads as a kill. Kernel calls only, for an interrupted run's end too.
void TellStarterTheRunEnded();

// Runs this program again, with the same command line and standard handles, on a new desktop
// of its own, and waits for it: its exit code. The run is ended with this process, however
// that ends. False when the system refuses (nothing ran): the caller goes on where it is.
bool RunOnDesktopOfItsOwn(int& exitCode);

}  // namespace Kymora
