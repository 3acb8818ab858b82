#pragma once
// The owner window of the module's message boxes.
#include <windows.h>

namespace Vasora {

// The process's top-level window: the first enabled or disabled top-level window of this
// process, or none.
HWND MessageBoxOwner();

}  // namespace Vasora
