#pragma once
// What the table view's commands need besides the grids: the encoding rule of CSV files, the
// file written whole or not at all, and the save dialog behind a seam.
#include <windows.h>
#include <commdlg.h>

#include <string>

namespace TVF {

// The host languages whose CSV files are written as UTF-16.
constexpr LANGID kUnicodeFileLanguages[] = {0x0804, 0x0411, 0x0004, 0x0011, 0x0012, 0x0007, 0x000D, 0x0001};

// Whether a document title asks for a UTF-16 file: a character above U+00FF, or the host's
// language (all 16 bits) in the list. Without a host language only the title decides.
bool NeedsUnicodeFile(const std::wstring& title, const LANGID* hostLanguage);

// The file's bytes: FF FE and UTF-16LE when unicode is set or the text does not survive the
// thread's ANSI code page; else the ANSI text. No terminating zero.
std::string CsvFileBytes(const std::wstring& text, bool unicode);

// Writes the bytes to a new file in the target's folder and moves it over the target only
// when every write and the close succeeded; otherwise the target stays as it was. S_OK or
// HRESULT_FROM_WIN32 of the failure (E_FAIL when there is none).
HRESULT WriteFileWhole(const std::wstring& path, const std::string& bytes);

// The save-file dialog (GetSaveFileNameW unless a test put another in). Returns the one
// replaced.
using SaveFileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog);
SaveFileDialog CurrentSaveFileDialog();

// The file buffer of the save dialog, in characters.
constexpr DWORD kSaveDialogPathCharacters = 32768;

}  // namespace TVF
