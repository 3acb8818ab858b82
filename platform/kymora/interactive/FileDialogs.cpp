/*
 * Asks the user for file paths through the system's dialogs and reads a chosen recording into a
 * HostRecording. Reading can take two passes: if the reader reports a missing sample interval, the
 * user is asked for a sampling rate and the file is read again with it. Other refusals end in a
 * message box and a null result.
 */
#include "platform/kymora/interactive/FileDialogs.h"

#include <commdlg.h>

#include <cwchar>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/interactive/HostDialog.h"
#include "platform/kymora/interactive/HostDialogIds.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/recording/RecordingReader.h"
#include "platform/zef/recording/SampleInterval.h"

namespace Kymora {

namespace {

// Pairs of a description and its patterns, each ended by a null. The literal's own terminator adds
// the second null that closes the list.
constexpr wchar_t kRecordingFilter[] =
    L"Recordings (*.hea;*.csv;*.tsv;*.txt)\0*.hea;*.csv;*.tsv;*.txt\0"
    L"WFDB headers (*.hea)\0*.hea\0"
    L"Delimited text (*.csv;*.tsv;*.txt)\0*.csv;*.tsv;*.txt\0"
    L"All files (*.*)\0*.*\0";
constexpr wchar_t kDocumentFilter[] = L"Kymora documents (*.kymodoc)\0*.kymodoc\0All files (*.*)\0*.*\0";
constexpr wchar_t kCsvFilter[] = L"Comma-separated values (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
constexpr int kRateCapacity = 64;

// The system's open or save dialog over one filter; the path, or empty when cancelled.
std::wstring AskFile(HWND owner, bool save, const wchar_t* filter, const wchar_t* title, const wchar_t* extension,
                     const std::wstring& initial) {
  wchar_t path[MAX_PATH] = {};
  // The buffer carries the initial name in and the chosen path out. copy writes no terminator, so
  // at most 259 characters go into the zeroed array and the last one stays null.
  initial.copy(path, MAX_PATH - 1);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = extension;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  return chosen ? std::wstring(path) : std::wstring();
}

}  // namespace

std::wstring AskRecordingFile(HWND owner) {
  return AskFile(owner, false, kRecordingFilter, L"Open Recording", nullptr, std::wstring());
}

std::wstring AskDocumentFile(HWND owner, bool save, const std::wstring& initial) {
  return AskFile(owner, save, kDocumentFilter, save ? L"Save Document As" : L"Open Document", L"kymodoc", initial);
}

std::wstring AskCsvFile(HWND owner, const wchar_t* title, const std::wstring& initial) {
  return AskFile(owner, true, kCsvFilter, title, L"csv", initial);
}

double AskSampleInterval(HWND owner) {
  double interval = 0;
  bool accepted = RunHostDialog(owner, IDD_HOST_SAMPLING_RATE, [&](HWND dialog) {
    wchar_t text[kRateCapacity] = {};
    ::GetDlgItemTextW(dialog, IDC_HOST_SAMPLING_RATE, text, kRateCapacity);
    wchar_t* end = nullptr;
    double rate = std::wcstod(text, &end);
    // The whole field must be a number: "250" gives an interval of 0.004 seconds, while "250 Hz"
    // leaves text behind and an empty field converts nothing. Such input becomes interval 0 and
    // goes to the same range check.
    bool number = end != text && *end == L'\0';
    interval = number && rate > 0 ? 1.0 / rate : 0;
    if (ZefStandIn::Rec::IsUsableSampleInterval(interval)) return true;
    std::wstring refusal = L"The sampling rate must give " + Wide(ZefStandIn::Rec::SampleIntervalRange()) + L".";
    ::MessageBoxW(dialog, refusal.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(::GetDlgItem(dialog, IDC_HOST_SAMPLING_RATE));
    return false;
  });
  // After a refused OK followed by Cancel, interval still holds the refused value, so the dialog's
  // answer decides.
  return accepted ? interval : 0;
}

ZefStandIn::HostRecording* ReadRecordingForUser(HWND owner, const std::wstring& path) {
  ZefStandIn::Rec::ReadOptions options;
  // Runs at most twice: the second pass has a positive interval, so a further refusal can no
  // longer ask for one.
  for (;;) {
    try {
      ZefStandIn::Rec::RecordingData data = ZefStandIn::Rec::ReadRecordingFile(path, options);
      // Thrown inside the try, so an empty recording is reported by the same message box as the
      // reader's own refusals.
      if (data.records.empty() || data.channels.empty())
        throw ZefStandIn::Rec::RecordingFileError(Utf8(path) + ": the recording holds no samples");
      for (const std::string& warning : data.warnings)
        ::MessageBoxW(owner, Wide(warning).c_str(), kProgramCaption, MB_OK | MB_ICONINFORMATION);
      return new ZefStandIn::HostRecording(std::move(data));
    } catch (const std::exception& refusal) {
      // Only the first refusal for want of an interval is the user's to mend.
      bool askRate = dynamic_cast<const ZefStandIn::Rec::MissingSampleInterval*>(&refusal) && options.sampleInterval <= 0;
      if (!askRate) {
        std::wstring text = L"The recording cannot be opened:\n" + Wide(refusal.what());
        ::MessageBoxW(owner, text.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
      }
      options.sampleInterval = AskSampleInterval(owner);
      // The user cancelled the rate, so nothing further is shown.
      if (options.sampleInterval <= 0) return nullptr;
    }
  }
}

}  // namespace Kymora
