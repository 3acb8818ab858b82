#pragma once
// A program run on a named desktop and waited for, with the caller's standard handles, in a job
// that holds it from its start and ends it with the caller, however and whenever the caller
// ends. Kernel calls only: the batch's launcher (DesktopLauncher.cpp) runs it before any window
// library is loaded.
//
// The program inherits the caller's stop (StopEvent.h; its handle's value in kStopVariable): a
// Ctrl-C that reaches the caller (under Wine a SIGINT) stops the program too (RunDesktop.h),
// and the caller goes on waiting for it to end as it does when stopped. The program says that
// it ended of itself (kEndedVariable, an inherited event), its reason given: one that ends
// without saying so was ended from outside or by Wine, without its reason (under Wine a process
// killed by a signal leaves the exit code 0, and Wine ends one it cannot go on with by 1 with
// its message silenced), and the caller says so and gives kInternalFailure, never that code.
#include <windows.h>

#include <string>

namespace Kymora {

// Every batch run's desktop is named so: this prefix and the process id of the one that made it.
inline constexpr wchar_t kRunDesktopPrefix[] = L"Kymora batch ";
std::wstring RunDesktopName(DWORD processId);

// Runs `program` with `commandLine` (the program's name first, as a command line holds it) on
// `desktop` ("station\desktop", or a desktop of the caller's station) and waits for it: its exit
// code. False when the system refuses (nothing ran), ERROR_FILENAME_EXCED_RANGE for a program
// whose path has MAX_PATH characters or more, which the system starts from no path (this Wine
// looks such a program up in a buffer of MAX_PATH characters and starts whatever that held).
//
// Wine gives a new desktop its window through its shell, `explorer.exe /desktop`, which the
// desktop's first window starts and waits for (most of a short run's start). The shell is
// started here first, in the program's job, so that it starts while the program loads; the
// program finds its process in kDesktopShellVariable (an inherited handle's value)
// and waits for it to take input before it makes a window (RunDesktop.h), so that no second
// shell is started. Where the shell does not start, the program starts it as before.
//
// For tests of a run killed as it starts: with KYMORA_BATCH_PAUSE_IN_START set to N, this
// process's N-th start (counted from 1 over the desktop's shell and the program, in that order)
// says on standard error that it paused ("Kymora analyze: paused in start 2, its process 88
// made") once the system has made the process, and waits while the file KYMORA_BATCH_PAUSE_WHILE
// names is there (2 minutes at most) before it returns: the process is in the job then, or,
// where the system knows no job list, suspended and not yet assigned to it.
inline constexpr wchar_t kDesktopShellVariable[] = L"KYMORA_DESKTOP_SHELL";
inline constexpr wchar_t kStopVariable[] = L"KYMORA_RUN_STOP";
inline constexpr wchar_t kEndedVariable[] = L"KYMORA_RUN_ENDED";
bool RunOnDesktop(const std::wstring& program, std::wstring commandLine, std::wstring desktop, int& exitCode);

}  // namespace Kymora
