#pragma once
// The host program's small modal dialogs, made from its own resources (HostDialogs.rc): OK
// hands the dialog to the caller's check, which takes the fields and says whether the dialog
// may end (a refusal keeps it open, the check having said why); Cancel ends it.
#include <windows.h>

#include <functional>

namespace Kymora {

// Whether the dialog ended with OK; prepare (when given) fills the dialog before it shows.
bool RunHostDialog(HWND owner, int templateId, const std::function<bool(HWND dialog)>& accept,
                   const std::function<void(HWND dialog)>& prepare = {});

}  // namespace Kymora
