/*
 * Shows the cells of a recording's sheet in a child window of a workspace frame and writes them
 * out as CSV. Follow compares the sheet and its revision with those last shown; on a difference
 * Reload measures the used extent, fits the list's columns and sets its row count. The list holds
 * no cell texts: it asks for them by notification, and Handle answers through ItemText from the
 * sheet itself. Create must run before Reload or Layout, and destroying the window sets the
 * handles back to null, so window_ tells whether it is open.
 */
#include "platform/kymora/interactive/TabulonWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/CsvTable.h"
#include "platform/kymora/OutputSet.h"
#include "platform/kymora/interactive/FileDialogs.h"
#include "platform/kymora/interactive/OpenedRecording.h"
#include "platform/kymora/interactive/WindowClass.h"
#include "platform/zef/HostWindows.h"

namespace Kymora {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 420;
constexpr int kOffset = 80;
constexpr int kMargin = 6;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 24;
constexpr int kRowNumberWidth = 48;
constexpr int kColumnWidth = 90;
constexpr UINT kSaveCommand = 1;

// The used extent of the cells: from row and column 0 (or lower, when a cell lies there) to
// the last used ones.
struct Extent {
  // The last place starts before the first, so a sheet without cells counts -1 - 0 + 1 = 0 rows
  // and columns.
  LONG firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
};
Extent ExtentOf(const ZefStandIn::TabulonSheet::Cells& cells) {
  Extent extent;
  for (const auto& [place, text] : cells) {
    extent.firstRow = std::min(extent.firstRow, place.first);
    extent.lastRow = std::max(extent.lastRow, place.first);
    extent.firstColumn = std::min(extent.firstColumn, place.second);
    extent.lastColumn = std::max(extent.lastColumn, place.second);
  }
  return extent;
}

// A count of places from first to last, as the list takes it.
int CountOf(LONG first, LONG last) {
  // Reckoned in 64 bits, because the span of two LONGs can pass the range of LONG; the result is
  // then held to what an int can carry.
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(last) - first + 1, 0, INT_MAX));
}

// A column's name as spreadsheets letter them: A to Z, then AA, AB, ...
std::wstring ColumnName(LONG column) {
  if (column < 0) return std::to_wstring(column);
  std::wstring name;
  // There is no zero digit here, hence the 1 added first and taken off again at each letter.
  // Column 25 gives rest 26, so Z and done; column 26 gives rest 27, so A, then rest 26 / 26 = 1,
  // so A again: AA.
  for (unsigned long long rest = static_cast<unsigned long long>(column) + 1; rest > 0; rest = (rest - 1) / 26)
    name.insert(name.begin(), static_cast<wchar_t>(L'A' + (rest - 1) % 26));
  return name;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
// name.
std::wstring FileNameOf(const std::string& source) { return Wide(source.substr(source.find_last_of("\\/") + 1)); }

}  // namespace

std::string TabulonCsv(const ZefStandIn::TabulonSheet::Cells& cells) {
  const Extent extent = ExtentOf(cells);
  CsvTable table;
  std::vector<std::string> fields;
  auto cell = cells.begin();  // in row order, then column order
  // The iterator goes through the cells once, keeping step with the rows, which works only because
  // both run in the same order. A row without cells still adds a row of empty fields, so later
  // rows keep their place. The 64-bit counter lets the loop end even when lastRow is the largest
  // LONG.
  for (long long row = extent.firstRow; row <= extent.lastRow; ++row) {
    fields.assign(static_cast<size_t>(CountOf(extent.firstColumn, extent.lastColumn)), std::string());
    for (; cell != cells.end() && cell->first.first == row; ++cell)
      fields[static_cast<size_t>(cell->first.second - extent.firstColumn)] = Utf8(cell->second);
    table.AddRow(fields);
  }
  return table.Release();
}

TabulonWindow::TabulonWindow(HWND workspace) : workspace_(workspace) {}

TabulonWindow::~TabulonWindow() { Close(); }

void TabulonWindow::Close() {
  // The child window goes with its frame, and its WM_NCDESTROY clears every handle, so a second
  // Close, or the destructor after the user closed the frame, does nothing.
  if (window_) ::DestroyWindow(frame_);
}

void TabulonWindow::Create() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  RegisterProgramClass(kClassName, Procedure, COLOR_3DFACE);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A frame of the workspace, a little inside its top left; the window fills the frame.
  frame_ = ZefStandIn::CreateFrameWindow(workspace_, L"Tabulon");
  ::MoveWindow(frame_, kOffset, kOffset, kWidth, kHeight, TRUE);
  RECT area;
  ::GetClientRect(frame_, &area);
  // Passing this lets Procedure tie the window to the object at WM_NCCREATE, so window_ is set
  // before this call returns.
  window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                              area.bottom, frame_, nullptr, instance, this);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  save_ = ::CreateWindowExW(0, WC_BUTTONW, L"&Save as CSV...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                            0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSaveCommand)), instance,
                            nullptr);
  // With LVS_OWNERDATA the list keeps only a count of items and asks for their texts when it draws
  // them. It is made hidden, like the notice; Reload shows one of the two.
  list_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0, 0, window_,
                            nullptr, instance, nullptr);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  notice_ = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | SS_CENTER, 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  for (HWND control : {save_, list_, notice_}) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  LVCOLUMNW number = {};
  number.mask = LVCF_TEXT | LVCF_WIDTH;
  number.cx = kRowNumberWidth;
  number.pszText = const_cast<wchar_t*>(L"");
  ListView_InsertColumn(list_, 0, &number);
  listedColumns_ = 0;
  // The WM_SIZE sent while the window was being created came before the controls existed and was
  // passed over, so they are placed here.
  Layout();
}

void TabulonWindow::Show(OpenedRecording* recording) {
  if (!window_) Create();
  Follow(recording);
  ZefStandIn::ActivateFrame(frame_);
}

void TabulonWindow::Follow(OpenedRecording* recording) {
  if (!window_) return;
  ZefStandIn::TabulonSheet* sheet = recording ? &recording->Chain().File().Tabulon() : nullptr;
  // Another sheet needs a new name and caption as well as its cells; the same sheet is read again
  // only when its revision has moved on, which keeps a pass without changes cheap.
  if (sheet != sheet_.get()) {
    sheet_ = ZefStandIn::HostPtr<ZefStandIn::TabulonSheet>(sheet);
    recordingName_ = recording ? FileNameOf(recording->Chain().Recording().Data().source) : std::wstring();
    std::wstring caption = recording ? L"Tabulon - " + recordingName_ : std::wstring(L"Tabulon");
    ::SetWindowTextW(frame_, caption.c_str());
    Reload();
  } else if (sheet_ && sheet_->Revision() != revision_) {
    Reload();
  }
}

void TabulonWindow::Reload() {
  revision_ = sheet_ ? sheet_->Revision() : 0;
  const Extent extent = sheet_ ? ExtentOf(sheet_->Dump()) : Extent{};
  firstRow_ = extent.firstRow;
  firstColumn_ = extent.firstColumn;
  rows_ = CountOf(extent.firstRow, extent.lastRow);
  columns_ = CountOf(extent.firstColumn, extent.lastColumn);
  const bool cells = rows_ > 0;
  // Data column i stands at list index i + 1, after the row numbers, so index listedColumns_ is
  // the last data column. Going from 5 columns to 3 deletes index 5, then 4, and no remaining
  // column shifts.
  for (; listedColumns_ > columns_; --listedColumns_) ListView_DeleteColumn(list_, listedColumns_);
  for (; listedColumns_ < columns_; ++listedColumns_) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = kColumnWidth;
    std::wstring name = ColumnName(firstColumn_ + listedColumns_);
    column.pszText = name.data();
    ListView_InsertColumn(list_, listedColumns_ + 1, &column);
  }
  // The first column may have moved (a cell left of column A): every title again.
  for (int i = 0; i < listedColumns_; ++i) {
    std::wstring name = ColumnName(firstColumn_ + i);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = name.data();
    ListView_SetColumn(list_, i + 1, &column);
  }
  // The scroll position is kept, so a reader is not thrown back to the top by each change. An
  // equal count says nothing about changed texts, hence the full redraw that follows.
  ListView_SetItemCountEx(list_, rows_, LVSICF_NOSCROLL);
  ::InvalidateRect(list_, nullptr, TRUE);
  ::SetWindowTextW(notice_, sheet_ ? L"The Tabulon is empty." : L"No recording is open.");
  ::ShowWindow(list_, cells ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(notice_, cells ? SW_HIDE : SW_SHOWNA);
  ::EnableWindow(save_, cells);
}

void TabulonWindow::Layout() {
  RECT area;
  ::GetClientRect(window_, &area);
  ::MoveWindow(save_, kMargin, kMargin, kButtonWidth, kButtonHeight, TRUE);
  // The list starts below the button and a margin on either side of it: 2 * 6 + 24 = 36 pixels
  // down. Width and height stop at 0 when the frame is smaller than that.
  const int top = 2 * kMargin + kButtonHeight;
  const int width = std::max(0L, area.right - 2 * kMargin), height = std::max(0L, area.bottom - top - kMargin);
  ::MoveWindow(list_, kMargin, top, width, height, TRUE);
  ::MoveWindow(notice_, kMargin, top + height / 3, width, kButtonHeight, TRUE);
}

std::wstring TabulonWindow::ItemText(int item, int subItem) const {
  // Items count from 0 at the first row shown. With firstRow_ 0, item 0 reads the sheet's row 0
  // and is numbered 1; subItem 1 is the first data column.
  const LONG row = firstRow_ + item;
  if (subItem == 0) return std::to_wstring(static_cast<long long>(row) + 1);
  return sheet_ ? sheet_->At(row, firstColumn_ + subItem - 1) : std::wstring();
}

bool TabulonWindow::SaveAsCsv(const std::wstring& path) {
  // Having no sheet counts as a failure too, so the user gets the message and the caller false.
  DWORD error = sheet_ ? ReplaceWhole(path, TabulonCsv(sheet_->Dump())) : ERROR_INVALID_FUNCTION;
  if (!error) return true;
  std::wstring text = L"The Tabulon cannot be saved as " + path + L": " + Wide(SystemReason(error)) + L".";
  ::MessageBoxW(::GetAncestor(workspace_, GA_ROOT), text.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void TabulonWindow::AskAndSave() {
  // "run.dat" gives the stem "run"; a name without a dot is kept whole. An empty stem, as with no
  // name, leaves the plain "Tabulon".
  const std::wstring stem = recordingName_.substr(0, recordingName_.find_last_of(L'.'));
  std::wstring path = AskCsvFile(::GetAncestor(workspace_, GA_ROOT), L"Save Tabulon as CSV", stem.empty() ? L"Tabulon" : L"Tabulon of " + stem);
  if (!path.empty()) SaveAsCsv(path);
}

LRESULT CALLBACK TabulonWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TabulonWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<TabulonWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY have no object to go to.
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The object outlives its window: with the handles null, Show can create the window anew.
    self->frame_ = self->window_ = self->save_ = self->list_ = self->notice_ = nullptr;
    self->sheet_.Release();
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT TabulonWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (save_) Layout();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kSaveCommand && HIWORD(wParam) == BN_CLICKED) AskAndSave();
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom != list_ || header->code != LVN_GETDISPINFOW) break;
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
      // The buffer belongs to the list; lstrcpynW cuts a longer text to fit and still ends it with
      // a null.
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
        ::lstrcpynW(item.pszText, ItemText(item.iItem, item.iSubItem).c_str(), item.cchTextMax);
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace Kymora
