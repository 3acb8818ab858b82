#pragma once
// The owner window of the module's message boxes.
#include <windows.h>

namespace Vasora {

// The process's first top-level window, or none. The one place to switch to the host
// binding's GetTopmostWindow.
HWND MessageBoxOwner();

}  // namespace Vasora
