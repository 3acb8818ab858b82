#pragma once
// What the table view's commands need besides the grids: the encoding rule of CSV files, the
// file written whole or not at all as its text comes, and the save dialog behind a seam.
#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <ostream>
#include <string>

namespace TVF {

// The host languages whose CSV files are written as UTF-16.
constexpr LANGID kUnicodeFileLanguages[] = {0x0804, 0x0411, 0x0004, 0x0011, 0x0012, 0x0007, 0x000D, 0x0001};

// Whether a document title asks for a UTF-16 file: a character above U+00FF, or the host's
// language (all 16 bits) in the list. Without a host language only the title decides.
bool NeedsUnicodeFile(const std::wstring& title, const LANGID* hostLanguage);

// Writes the CSV file at path from the text that write puts into the stream it is given (false:
// the user cancelled, and nothing is written): FF FE and UTF-16LE when unicode is set or the text
// does not survive the thread's ANSI code page; else the ANSI text, with no terminating zero.
// The text is converted and written a piece at a time, to a new file in the target's folder
// that replaces the target only when every write and the close succeeded; otherwise the target
// stays as it was. S_OK, HRESULT_FROM_WIN32(ERROR_CANCELLED), or HRESULT_FROM_WIN32 of the
// failure (E_FAIL when there is none). A text that turns out to need UTF-16 is written again.
HRESULT WriteCsvFile(const std::wstring& path, bool unicode, const std::function<bool(std::wostream&)>& write);

// The save-file dialog (GetSaveFileNameW unless a test put another in). Returns the one
// replaced.
using SaveFileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog);
SaveFileDialog CurrentSaveFileDialog();

// The file buffer of the save dialog, in characters.
constexpr DWORD kSaveDialogPathCharacters = 32768;

}  // namespace TVF
