#include "platform/kymora/RunInterruption.h"

#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/batch/RunDesktop.h"
#include "platform/kymora/batch/StopEvent.h"

namespace Kymora {
namespace RunInterruption {
namespace {

struct State {
  State() { InitializeCriticalSection(&changing); }
  CRITICAL_SECTION changing;  // held by a change of the output folder, and by the stop that ends the run
  volatile LONG requested = 0;
  bool placed = false;
  std::string folder;
};

State& TheState() {
  static State state;
  return state;
}

// The stops the run follows (this program's and its starter's), and the thread that waits for
// them: the first one that comes asks the run to stop and ends it, once no change is in
// progress, from that thread.
HANDLE stops[2];
DWORD stopCount = 0;

DWORD WINAPI AwaitStop(void*) {
  if (WaitForMultipleObjects(stopCount, stops, FALSE, INFINITE) >= WAIT_OBJECT_0 + stopCount) return 0;
  State& state = TheState();
  InterlockedExchange(&state.requested, 1);
  EnterCriticalSection(&state.changing);
  End();
}

}  // namespace

void Install(HANDLE starterStop) {
  TheState();
  for (HANDLE stop : {StopEvent(), starterStop})
    if (stop) stops[stopCount++] = stop;
  if (stopCount) CloseHandle(CreateThread(nullptr, 0, &AwaitStop, nullptr, 0, nullptr));
}

void SetFolder(const std::string& shown) {
  Change change;
  TheState().folder = shown;
}

bool Requested() { return InterlockedCompareExchange(&TheState().requested, 0, 0) != 0; }

Change::Change() { EnterCriticalSection(&TheState().changing); }
Change::~Change() { LeaveCriticalSection(&TheState().changing); }

void Placed() {
  Change change;
  TheState().placed = true;
}

void End() {
  const State& state = TheState();
  std::string line = "Kymora analyze: interrupted";
  if (state.placed)
    line += ": " + state.folder + " holds this run's outputs, every one in its place\n";
  else if (!state.folder.empty())
    line += ": " + state.folder + " holds the earlier outputs as they were, none of this run's\n";
  else
    line += " before it wrote anything\n";
  // Past the C runtime, whose locks the interrupted thread may hold.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  TellStarterTheRunEnded();
  AwaitCtrlCThreads();
  TerminateProcess(GetCurrentProcess(), kInterrupted);
  ExitProcess(kInterrupted);
}

}  // namespace RunInterruption
}  // namespace Kymora
