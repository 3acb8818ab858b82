#pragma once
// The host program's interactive mode: the main window over the loaded module, a recording
// named on the command line opened at start, and the host's message loop.
//
// The loop offers every message to the window layer's pre-processing first (the registered
// message "OWL.PreProcessMsg" up the focus window's ancestors: the module's windows live in
// its own copy of the layer, which the host does not link), then to the host's
// accelerators, then translates and dispatches it; when the queue is empty it runs the
// program's idle work, which also sends the layer's idle message to the module's windows.
#include <string>

namespace Kymora {

class HostSession;
class ProgramWindow;

// Loads the module and runs until the main window is closed, the recording (when not
// empty) opened at start; the exit code (ExitCodes.h).
int RunInteractive(HostSession& session, const std::wstring& modulePath, const std::wstring& recording);
// The host's message loop until WM_QUIT; its code.
int RunProgramLoop(ProgramWindow& program);
// Handles the messages waiting now as the loop does, idle work included, then returns
// (false when WM_QUIT came; it is posted again).
bool RunWaitingProgramMessages(ProgramWindow& program);

}  // namespace Kymora
