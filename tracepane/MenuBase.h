#pragma once
// A menu built from a menu resource of a module: the resource in the given language first,
// else in whichever language the module has it. A missing or unreadable resource throws the
// window layer's error.
#include <windows.h>

#include "platform/owl/Menu.h"
#include "platform/owl/Module.h"

namespace MVN {

class MenuBase : public OWL::TMenu {
 public:
  MenuBase(const wchar_t* name, const OWL::TModule& module, LANGID language);
};

}  // namespace MVN
