#pragma once
// View > Display Preferences...: the host's display preferences that the modules read for
// their plots (the grid's switch, colour and style), the host's dialog that edits them, and
// the change told to every module document and view with the host's display event
// ((host event class << 16) | 8). The values chosen are the program's: a recording opened
// later starts with them.
#include <windows.h>

#include <optional>

namespace ZefStandIn {
class HostRecording;
class ZefHost;
}  // namespace ZefStandIn

namespace Kymora {

struct DisplayPreferences {
  bool showGrid = true;
  COLORREF gridColour = 0;
  LONG gridStyle = 0;  // 0: dotted lines; other: dots at the crossings
};

// The values a recording holds now.
DisplayPreferences DisplayPreferencesOf(ZefStandIn::HostRecording& recording);
// Gives them to a recording no module document sees yet (one just read), without a notice.
void GiveDisplayPreferences(ZefStandIn::HostRecording& recording, const DisplayPreferences& preferences);
// The dialog over owner, starting at preferences: true with OK, preferences then the user's.
bool AskDisplayPreferences(HWND owner, DisplayPreferences& preferences);
// The dialog over the recording's values: OK stores the choice in the recording and
// notifies every document and view once; the choice, or none with Cancel.
std::optional<DisplayPreferences> EditDisplayPreferences(HWND owner, ZefStandIn::ZefHost& host,
                                                         ZefStandIn::HostRecording& recording);

}  // namespace Kymora
