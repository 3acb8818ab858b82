#pragma once
// The window classes of the host program's own windows, registered with the program's
// instance the first time a window of the class is made.
#include <windows.h>

namespace Kymora {

// Registers the class unless it is registered already. background: a system colour index
// (COLOR_...), or -1 for none (the window paints all of it).
void RegisterProgramClass(const wchar_t* name, WNDPROC procedure, int background, UINT style = 0,
                          const wchar_t* cursor = IDC_ARROW);

}  // namespace Kymora
