#pragma once
// Texts of the module's own string table, loaded with the branding names substituted.
#include <windows.h>

#include "foundation/String.h"

namespace Vasora {

// The binary this code is linked into (the module's DLL, or a test program).
HINSTANCE ModuleInstance();

inline MVN::String ModuleString(UINT id) { return MVN::String(ModuleInstance(), id, true); }

// A text of the string table loaded once, on first use, and kept until the module unloads.
template <UINT Id>
const MVN::String& CachedModuleString() {
  static const MVN::String text = ModuleString(Id);
  return text;
}

}  // namespace Vasora
