/*
 * Keeps one module pointer without owning it; while that is null, lookups fall back to the
 * application object.
 */
#include "analysis/module/ModuleObject.h"

#include "platform/owl/Application.h"

namespace Vasora {
namespace {
OWL::TModule* moduleObject = nullptr;
}  // namespace

OWL::TModule* ModuleObject() { return moduleObject ? moduleObject : OWL::GetApplicationObject(); }

void SetModuleObject(OWL::TModule* module) { moduleObject = module; }

}  // namespace Vasora
