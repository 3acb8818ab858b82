#pragma once
// How the user names files to the host program: the open dialog with the readers' file
// types, the small dialog that asks the sampling rate of a text file without a time column,
// the reader's message (file and line or byte) when it refuses a file, and the open and save
// dialogs of host documents.
#include <windows.h>

#include <string>

namespace ZefStandIn {
class HostRecording;
}

namespace Kymora {

// The file the user picks in the open dialog; empty when cancelled.
std::wstring AskRecordingFile(HWND owner);
// Reads a recording for the user: a text file without a time column asks for its sampling
// rate (cancel opens nothing); a file the reader refuses shows the reader's message in a box
// owned by owner. The new recording, not counted yet (a HostFileChain takes it), or null.
ZefStandIn::HostRecording* ReadRecordingForUser(HWND owner, const std::wstring& path);
// Asks for the sampling rate: the sample interval in seconds (within what the analysis
// takes), 0 when cancelled.
double AskSampleInterval(HWND owner);

// A host document file the user picks to open (save: to save, starting at initial); empty
// when cancelled.
std::wstring AskDocumentFile(HWND owner, bool save, const std::wstring& initial = std::wstring());

// A comma-separated file the user names to save to, starting at initial; empty when
// cancelled.
std::wstring AskCsvFile(HWND owner, const wchar_t* title, const std::wstring& initial);

// The caption of the host program's message boxes.
constexpr wchar_t kProgramCaption[] = L"Kymora";

}  // namespace Kymora
