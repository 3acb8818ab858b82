// The objects the module's static initialisers build while the library loads (inside
// DllMain). C++ orders construction only within one file, so every listed object of the
// module is defined here, in the reverse of its registration order (the static lists run
// head first, that is in the reverse order of construction). Nothing here may let an
// exception out, and nothing touches the framework from a static destructor. The start-up
// objects of the binding (palettes, font map) come with hostbinding/StartupObjects.cpp.
#include "hostbinding/FrameworkIds.h"
#include "hostbinding/ModuleGuids.h"

namespace {

// The ids of the module's message classes, taken while the library loads as the host
// expects (the registry is asked during load). The message-class objects join them here.
[[maybe_unused]] const ULONG tableViewCopyToTabulonId = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>::LoadTimeId();
[[maybe_unused]] const ULONG clearAnalysisId = MsgIdClass<&Vasora::CVPDocGUID, 1>::LoadTimeId();
[[maybe_unused]] const ULONG analyzeId = MsgIdClass<&Vasora::CVPDocGUID, 2>::LoadTimeId();

}  // namespace
