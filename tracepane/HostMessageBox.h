#pragma once
// The message box of a refused start of sampling: a task-modal error box without an owner,
// shown by the host application. The answer is the button chosen; IDOK when nothing was shown.
#include <windows.h>

namespace KymoDraw {

int ShowHostMessageBox(const wchar_t* text, const wchar_t* caption, ULONG messageCode, HRESULT result);

}  // namespace KymoDraw
