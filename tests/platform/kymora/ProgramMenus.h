#pragma once
// Menus and windows of the host program as a test reaches them: items found by their text
// through the popups of the menu bar, chosen as the user chooses them (every popup opened,
// so its states are asked, then the command), the class and text of a window, its descendants
// of a class, and the text a Copy put on the clipboard.
#include <windows.h>

#include <string>
#include <vector>

namespace ProgramMenus {

std::wstring MenuText(HMENU menu, UINT position);
// The item of a menu (searched through its popups) whose text is text; 0 when none.
UINT ItemWithText(HMENU menu, const std::wstring& text);
// The popup of the menu bar whose title is title (null when none).
HMENU PopupTitled(HMENU bar, const std::wstring& title);
// WM_INITMENUPOPUP for every popup of the window's menu bar and the popups within them, as
// opening them does.
void OpenEveryPopup(HWND window);
// Opens every popup, then sends the item's command; false when no item has the text.
bool Choose(HWND window, const std::wstring& text);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// The descendants of a window of a class, in the order EnumChildWindows finds them.
std::vector<HWND> DescendantsOfClass(HWND window, const std::wstring& className);
// The Unicode text on the clipboard (empty when none).
std::wstring ClipboardText();

}  // namespace ProgramMenus
