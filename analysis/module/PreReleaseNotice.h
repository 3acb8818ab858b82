#pragma once
// The notice a pre-release build shows once per load, when the host lets it.
#include <windows.h>

#include <string>

namespace Vasora {

// The notice for the fourth number of the file version; empty for a release (1024 and up).
std::wstring PreReleaseNoticeText(WORD buildNumber);

// Asks the host application, reads the module's version resource and shows the notice.
// Call it outside the load routine: it makes COM calls and shows a message box.
void ShowPreReleaseNotice();

}  // namespace Vasora
