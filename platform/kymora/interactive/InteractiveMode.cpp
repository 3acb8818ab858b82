/*
 * Loads the module, opens the main window and handles its messages until WM_QUIT. Both message
 * loops share HandleQueued and NextPass, so the numbers of idle passes run on across them.
 */
#include "platform/kymora/interactive/InteractiveMode.h"

#include <windows.h>

#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/zef/HostWindows.h"

namespace Kymora {

namespace {

// One queued message through the host's steps; no exception of a handler leaves the loop.
void HandleQueued(ProgramWindow& program, MSG& message) {
  try {
    // A message taken here or by an accelerator goes no further, so it is not also dispatched to
    // its window.
    if (ZefStandIn::PreProcessModuleMessage(message)) return;
    if (::TranslateAcceleratorW(program.Handle(), program.Accelerators(), &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  } catch (...) {
    // A handler's failure ends that message only; the window procedures report their own.
  }
}

WPARAM NextPass() {
  static WPARAM pass = 0;
  if (++pass == 0) ++pass;  // 0 means "no pass"
  return pass;
}

}  // namespace

int RunProgramLoop(ProgramWindow& program) {
  MSG message;
  for (;;) {
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // One idle pass each time the queue runs dry, then the thread sleeps until new input
      // arrives.
      program.Idle(NextPass());
      ::WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    HandleQueued(program, message);
  }
}

bool RunWaitingProgramMessages(ProgramWindow& program) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has already removed the quit message; without posting it again the outer loop
    // would never see it and would keep running.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    HandleQueued(program, message);
  }
  program.Idle(NextPass());
  return true;
}

int RunInteractive(HostSession& session, const std::wstring& modulePath, const std::wstring& recording) {
  session.host().application().SetInteractive(true);
  if (!session.LoadModule(modulePath)) {
    std::wstring text = L"The module " + modulePath + L" could not be loaded.";
    ::MessageBoxW(nullptr, text.c_str(), L"Kymora", MB_OK | MB_ICONERROR);
    return kInternalFailure;
  }
  {
    // The inner block destroys the window before interactive mode is switched off.
    ProgramWindow program(session, true);
    if (!recording.empty()) program.OpenRecordingFile(recording);
    RunProgramLoop(program);
  }
  session.host().application().SetInteractive(false);
  return kDone;
}

}  // namespace Kymora
