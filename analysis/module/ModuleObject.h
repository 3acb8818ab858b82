#pragma once
// The window layer's module object of the library: made when the library loads, gone when it
// unloads. Resource loads of the views and dialogs name it.
#include "platform/owl/Module.h"

namespace Vasora {

// The library's module object; in a program that links the module's code itself, the
// program's application object.
OWL::TModule* ModuleObject();
// Set by the library's load routine (null at unload).
void SetModuleObject(OWL::TModule* module);

}  // namespace Vasora
