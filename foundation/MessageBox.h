#pragma once
// Every message box of the module goes through ShowMessageBox, so that a test can capture
// it instead of waiting for a click that never comes.
#include <windows.h>

namespace MVN {

using MessageBoxHandler = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// Shows a message box through the installed handler (MessageBoxW when none is installed)
// and returns the button the user chose.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// Installs a handler for all later message boxes of this module; nullptr restores MessageBoxW.
// Returns the handler installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace MVN
