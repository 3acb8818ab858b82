// The Table View's text export: the main grid, and the summary grid after an empty line when
// the settings show it, as tab-separated 8-bit text with CR LF line ends, line by line with
// the host's progress indicator at each new percentage. A file that is not written whole is
// not left behind.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "analysis/document/HostQueries.h"
#include "analysis/document/TableViewData.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/FormatStream.h"
#include "foundation/MessageBox.h"
#include "hostbinding/util/Progress.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

constexpr wchar_t kProgressTitle[] = L"Exporting Table View";
constexpr char kLineEnd[] = "\r\n";
constexpr char kCellSeparator = '\t';
// The lines are written to the file in pieces of about this size, not one call per line.
constexpr std::size_t kWriteBytes = 1 << 20;

// A character's one byte: its code up to 255; a character above has no one-byte form.
char ByteOf(wchar_t c) { return c > 0xFF ? '?' : static_cast<char>(c); }

// The export's file, shared for reading and writing, truncated when it exists. Unless it is
// finished, it is closed and deleted when it goes.
class ExportFile {
 public:
  explicit ExportFile(const MVN::String& path)
      : path_(path),
        handle_(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile() {
    if (IsOpen()) {
      ::CloseHandle(handle_);
      ::DeleteFileW(path_.c_str());
    }
  }

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Adds bytes to the file; false when a piece written did not reach it whole.
  bool Write(const char* bytes, std::size_t size) {
    pending_.append(bytes, size);
    return pending_.size() < kWriteBytes || Flush();
  }
  // Closes the file and keeps it; false (and the file deleted) when the last piece could not
  // be written or closing failed.
  bool Finish() {
    if (!Flush()) return false;
    const bool closed = ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
    if (!closed) ::DeleteFileW(path_.c_str());
    return closed;
  }

 private:
  bool Flush() {
    std::size_t written = 0;
    while (written < pending_.size()) {
      DWORD done = 0;
      if (!::WriteFile(handle_, pending_.data() + written, static_cast<DWORD>(pending_.size() - written), &done,
                       nullptr) ||
          done == 0)
        return false;
      written += done;
    }
    pending_.clear();
    return true;
  }

  MVN::String path_;
  HANDLE handle_;
  std::string pending_;
};

// The host's indicator over the lines of the export. Without one nothing can cancel.
class ExportProgress {
 public:
  explicit ExportProgress(ULONG totalLines)
      : indicator_(CreateProgress(MVN::String(kProgressTitle), MVN::String())), total_(totalLines) {}

  // One more line written; false when the user cancelled. The host hears of each new
  // percentage only (and the user's cancel with it).
  bool Step() {
    ++lines_;
    if (!indicator_) return true;
    const LONG percent = static_cast<LONG>(100ull * lines_ / total_);
    if (percent == shown_) return true;
    shown_ = percent;
    indicator_->SetText(MVN::String((std::to_wstring(percent) + L" %").c_str()).Interface());
    return indicator_->ReportPercent(percent) == 0;
  }

 private:
  MVN::COMPtr<ZEF::IProgressIndicator> indicator_;
  ULONG total_;
  ULONG lines_ = 0;
  LONG shown_ = -1;
};

void ShowExportFailure(HWND owner, const MVN::String& path) {
  MVN::OFormatStringStream message(ModuleString(IDS_TABLE_EXPORT_FAILED));
  message.Arg() << path.c_str();
  message.EndArgument();
  MVN::ShowMessageBox(owner, message.Str().c_str(), ModuleString(IDS_VASORA).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

bool VSTableViewData::ExportToFile(const MVN::String& path, HWND owner) {
  ULONG columns = 0;
  ULONG rows = 0;
  ULONG summaryRows = 0;
  GetCount(kMainGrid, &columns);
  GetRowCount(kMainGrid, &rows);
  GetRowCount(kSummaryGrid, &summaryRows);
  const bool summary = source_ && source_->Settings().columnShown[kShowSummaryRows];
  ExportProgress progress(rows + (summary ? summaryRows : 0));

  enum class Outcome { kWritten, kFailed, kCancelled };
  Outcome outcome = Outcome::kFailed;
  {
    ExportFile file(path);
    // The groups' cells, nearly all of the table, are read in runs of rows (each row's group
    // once, their texts written at once) and written without a string each, straight into one
    // line kept from row to row.
    std::string line;
    MVN::String text;
    MainCellText cell;
    auto appendText = [&](const wchar_t* chars) {
      for (const wchar_t* c = chars; *c; ++c) line += ByteOf(*c);
    };
    // A group's line is written through a pointer into room made for it.
    std::size_t used = 0;
    auto room = [&](std::size_t characters) {
      if (used + characters > line.size()) line.resize(std::max(2 * line.size(), used + characters));
      return &line[used];
    };
    // False for a row the run cannot give, which is written cell by cell.
    auto appendGroupRow = [&](ULONG row) {
      used = 0;
      char* out = room(kTableValueCharacters);
      used = static_cast<std::size_t>(std::to_chars(out, out + kTableValueCharacters, row).ptr - line.data());
      for (std::size_t column = 0; column + 1 < columns; ++column) {
        const wchar_t* chars = RunCellChars(static_cast<int>(row), column);
        if (!chars) return false;
        std::size_t length = 0;  // a cell's text is short: counted here, not by a call
        while (chars[length]) ++length;
        out = room(length + 1);
        *out++ = kCellSeparator;
        for (std::size_t i = 0; i < length; ++i) *out++ = ByteOf(chars[i]);
        used += length + 1;
      }
      out = room(sizeof kLineEnd);
      used += static_cast<std::size_t>(std::copy(kLineEnd, kLineEnd + sizeof kLineEnd - 1, out) - out);
      return true;
    };
    auto writeRows = [&](ULONG grid, ULONG count) {
      for (ULONG row = 0; row < count; ++row) {
        const bool group = grid != kSummaryGrid && row > 0 && columns == ColumnCount() + 1;
        if (!group || !appendGroupRow(row)) {
          line.clear();
          for (ULONG column = 0; column < columns; ++column) {
            const wchar_t* chars = nullptr;
            CellChars(grid, static_cast<int>(row), static_cast<int>(column), cell, text, chars);
            appendText(chars);
            if (column + 1 < columns) line += kCellSeparator;
          }
          line += kLineEnd;
          used = line.size();
        }
        if (!file.Write(line.data(), used)) return Outcome::kFailed;
        if (!progress.Step()) return Outcome::kCancelled;
      }
      return Outcome::kWritten;
    };
    if (file.IsOpen()) outcome = writeRows(kMainGrid, rows);
    if (outcome == Outcome::kWritten && summary)
      outcome = file.Write(kLineEnd, sizeof kLineEnd - 1) ? writeRows(kSummaryGrid, summaryRows) : Outcome::kFailed;
    if (outcome == Outcome::kWritten && !file.Finish()) outcome = Outcome::kFailed;
  }  // a file not finished is deleted here, before the user is told
  if (outcome == Outcome::kFailed) ShowExportFailure(owner, path);
  return outcome == Outcome::kWritten;
}

}  // namespace Vasora
