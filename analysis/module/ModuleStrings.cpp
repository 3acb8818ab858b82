#include "analysis/module/ModuleStrings.h"

// The linker's symbol at the start of the image: its address is the module's instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Vasora {

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace Vasora
