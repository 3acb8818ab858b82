#pragma once
// The host's Tabulon window (Window > Tabulon): a frame of the main window's workspace that lists
// the cells of the open recording's Tabulon as a sheet, rows numbered from 1 and columns
// lettered A, B, ... from the sheet's first cell to its last used one, and saves them with
// Save as CSV... The window follows the sheet on the host's idle pass: cells a module writes
// while it is open (the Table View's Add to Tabulon) show on the next pass. With no cells it
// says that the Tabulon is empty; with no recording open, that none is.
#include <windows.h>

#include <string>

#include "platform/zef/HostDocumentObject.h"
#include "platform/zef/HostPtr.h"

namespace Kymora {

class OpenedRecording;

// The cells as comma-separated values (RFC 4180, UTF-8, CR LF), from row 0 and column 0 (or
// the first used, when lower) to the last used, so that each cell keeps its place; a cell's
// text is written as the sheet holds it.
std::string TabulonCsv(const ZefStandIn::TabulonSheet::Cells& cells);

class TabulonWindow {
 public:
  // The window is made when first shown, in a frame of workspace.
  explicit TabulonWindow(HWND workspace);
  ~TabulonWindow();
  TabulonWindow(const TabulonWindow&) = delete;
  TabulonWindow& operator=(const TabulonWindow&) = delete;

  static constexpr wchar_t kClassName[] = L"KymoraTabulon";

  // Opens the window over the recording's Tabulon (null: none open), or brings its frame to
  // the top.
  void Show(OpenedRecording* recording);
  // Closes the frame (the user closing it).
  void Close();
  // The idle pass: the open recording's Tabulon, its cells read again when they changed.
  void Follow(OpenedRecording* recording);
  bool IsOpen() const { return window_ != nullptr; }
  HWND Frame() const { return frame_; }
  HWND Handle() const { return window_; }
  // The list of the cells (shown when there are cells) and the notice that stands for it.
  HWND List() const { return list_; }
  HWND Notice() const { return notice_; }
  // Save as CSV... with the file chosen: false, after a message that names the file, when it
  // cannot be written (a file there before is left as it was).
  bool SaveAsCsv(const std::wstring& path);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Create();
  // Reads the sheet's extent again and shows it (the list, or the notice).
  void Reload();
  void Layout();
  void AskAndSave();
  // The text of a list item (column 0: the row's number).
  std::wstring ItemText(int item, int subItem) const;

  HWND workspace_;
  HWND frame_ = nullptr;
  HWND window_ = nullptr;
  HWND save_ = nullptr;
  HWND list_ = nullptr;
  HWND notice_ = nullptr;
  ZefStandIn::HostPtr<ZefStandIn::TabulonSheet> sheet_;
  std::wstring recordingName_;
  ULONG revision_ = 0;
  LONG firstRow_ = 0, firstColumn_ = 0;
  int rows_ = 0, columns_ = 0;
  int listedColumns_ = 0;  // data columns the list has now
};

}  // namespace Kymora
