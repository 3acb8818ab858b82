// The library's load routine. Only the module object is made here: anything that reaches the
// host (COM calls, message boxes) waits for the entry point, since this runs under the
// loader lock.
#include <windows.h>

#include "analysis/module/ModuleObject.h"

namespace {
OWL::TModule* libraryModule = nullptr;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      libraryModule = new OWL::TModule(nullptr, instance, true);
    } catch (...) {
      libraryModule = nullptr;
    }
    Vasora::SetModuleObject(libraryModule);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    Vasora::SetModuleObject(nullptr);
    delete libraryModule;
    libraryModule = nullptr;
  }
  return TRUE;
}
