// The interactive host program's Tabulon window and its Display Preferences dialog, in this
// process on the display, with the built Vasora.dll loaded as the host program loads it and
// reached as a user reaches it: the Table View's rows selected with the mouse and its Add to
// Tabulon button, the host's menus, its dialogs answered through their controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/HostDialogIds.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/kymora/interactive/TabulonWindow.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/ModuleSession.h"
#include "tests/platform/kymora/ProgramMenus.h"
#include "tests/platform/kymora/SampleRecording.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestSupport.h"

namespace {

using Kymora::ProgramWindow;
using ProgramMenus::ClassOf;
using Rows = std::vector<std::vector<std::wstring>>;

// The Table View's Add to Tabulon button, and where its main grid's data rows lie in the view
// (below the column titles, beside the row numbers): the first row's middle and a row's height.
constexpr int kTabulonButtonId = 1003;
constexpr POINT kFirstRowOfTable = {120, 17 + 8};
constexpr int kTableRowHeight = 16;
// The colour dialog's edits of the red, green and blue parts.
constexpr int kColourRedEdit = 706, kColourGreenEdit = 707, kColourBlueEdit = 708;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const ::testing::Environment* const moduleSession = ::testing::AddGlobalTestEnvironment(new ModuleSession);

// The lines of the text on the clipboard, each cut at its tabs.
Rows ClipboardRows() {
  Rows rows;
  std::wistringstream lines(ProgramMenus::ClipboardText());
  for (std::wstring line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    std::vector<std::wstring> fields;
    std::wistringstream cut(line);
    for (std::wstring field; std::getline(cut, field, L'\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// What the Tabulon window's list shows, read back from the control: every row's texts after
// its number, and the numbers.
struct Listed {
  std::vector<std::wstring> numbers;
  Rows rows;
  // The rows that hold a text, their trailing empty cells cut.
  Rows Filled() const {
    Rows filled;
    for (std::vector<std::wstring> row : rows) {
      while (!row.empty() && row.back().empty()) row.pop_back();
      if (!row.empty()) filled.push_back(row);
    }
    return filled;
  }
  // How many rows come before the first that holds a text.
  size_t BlankAtTop() const {
    size_t blank = 0;
    while (blank < rows.size() && Listed{{}, {rows[blank]}}.Filled().empty()) ++blank;
    return blank;
  }
};
Listed ListOf(HWND list) {
  Listed listed;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  auto text = [&](int row, int column) {
    wchar_t buffer[256] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return std::wstring(buffer);
  };
  for (int row = 0; row < rows; ++row) {
    listed.numbers.push_back(text(row, 0));
    listed.rows.emplace_back();
    for (int column = 1; column < columns; ++column) listed.rows.back().push_back(text(row, column));
  }
  return listed;
}

// The rows a spreadsheet reads from a CSV file as RFC 4180 writes it, padded to a width.
std::string CsvOf(const Rows& rows, size_t width) {
  std::string csv;
  for (const auto& row : rows) {
    for (size_t i = 0; i < width; ++i) {
      std::string field = i < row.size() ? Narrow(row[i]) : std::string();
      if (field.find_first_of(",\"\r\n") != std::string::npos) {
        std::string quoted = "\"";
        for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        field = quoted + "\"";
      }
      csv += field + (i + 1 < width ? "," : "\r\n");
    }
  }
  return csv;
}

// How many pixels of a colour the screen shows of a window.
int PixelsOnScreen(HWND window, COLORREF colour) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT area;
  ::GetWindowRect(window, &area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  HDC screen = ::GetDC(nullptr);
  HDC copy = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = ::SelectObject(copy, bitmap);
  ::BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) count += ::GetPixel(copy, x, y) == colour;
  ::SelectObject(copy, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(copy);
  ::ReleaseDC(nullptr, screen);
  return count;
}

// A visible dialog of this thread owned by owner (null when none).
HWND DialogOwnedBy(HWND owner) {
  struct Search {
    HWND owner, found;
  } search{owner, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM parameter) {
        auto* s = reinterpret_cast<Search*>(parameter);
        if (ClassOf(window) == L"#32770" && ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == s->owner) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class TabulonAndPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = &ModuleSession::Session();
    session_->host().log().Clear();
    program_ = std::make_unique<ProgramWindow>(*session_, false);
    folder_ = std::filesystem::temp_directory_path() / ("vasora-tabulon-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    header_ = SampleRecording::Write(folder_, "tabulon", 30.0);
    ASSERT_TRUE(program_->OpenRecordingFile(header_.wstring()));
    Pump();
    Choose(L"VS_Analyze");
  }
  void TearDown() override {
    program_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    for (const std::wstring& dialog : TestSupport::TakeStrayDialogs()) ADD_FAILURE() << "dialog: " << Narrow(dialog);
  }

  void Pump() {
    for (int i = 0; i < 3; ++i) Kymora::RunWaitingProgramMessages(*program_);
  }
  void Choose(const std::wstring& text) {
    ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), text)) << Narrow(text);
    Pump();
  }
  HWND ViewWindowOfClass(const std::wstring& className) const {
    for (const auto& view : session_->host().DocumentViews())
      if (view.view->IsOpen() && ClassOf(view.view->Window()) == className) return view.view->Window();
    return nullptr;
  }
  // A press and release on a data row of the Table View's main grid (0: the first), with
  // Shift to extend the selection.
  void ClickRow(HWND table, int row, bool shift = false) {
    POINT at = {kFirstRowOfTable.x, kFirstRowOfTable.y + row * kTableRowHeight};
    HWND window = table;
    for (HWND child; (child = ::ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT)) &&
                     child != window;
         window = child)
      ::MapWindowPoints(window, child, &at, 1);
    // The grid reads the keys' state as the system has it: Shift is pressed for real.
    if (shift) PressShift(true);
    const WPARAM keys = shift ? MK_SHIFT : 0;
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    ::PostMessageW(window, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    Pump();
    if (shift) PressShift(false);
    Pump();
  }
  static void PressShift(bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_LSHIFT;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
  }
  // The selected rows of the Table View into the Tabulon with its button, and what its Copy
  // gives for them (the column titles, then the rows).
  Rows AddSelectionToTabulon(HWND table) {
    ::PostMessageW(::GetDlgItem(table, kTabulonButtonId), BM_CLICK, 0, 0);
    Pump();
    ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
    return ClipboardRows();
  }
  ZefStandIn::HostRecording& Recording() const { return program_->Recording()->Chain().Recording(); }

  Kymora::HostSession* session_ = nullptr;
  std::unique_ptr<ProgramWindow> program_;
  std::filesystem::path folder_, header_;
};

TEST_F(TabulonAndPreferences, TheTabulonWindowListsTheRowsAddedFromTheTableViewFollowsTheNextAddAndSavesThemAsCsv) {
  // Empty, the window says so and offers nothing to save.
  Choose(L"Ta&bulon");
  Kymora::TabulonWindow* tabulon = program_->Tabulon();
  ASSERT_NE(tabulon, nullptr);
  ASSERT_TRUE(tabulon->IsOpen());
  EXPECT_EQ(ProgramMenus::TextOf(tabulon->Frame()), L"Tabulon - tabulon.hea");
  EXPECT_EQ(::GetParent(tabulon->Frame()), program_->Workspace());
  EXPECT_EQ(::GetWindow(program_->Workspace(), GW_CHILD), tabulon->Frame()) << "on top";
  EXPECT_TRUE(::IsWindowVisible(tabulon->Notice()));
  EXPECT_EQ(ProgramMenus::TextOf(tabulon->Notice()), L"The Tabulon is empty.");
  EXPECT_FALSE(::IsWindowVisible(tabulon->List()));

  // Two rows selected with the mouse in the Table View, then its Add to Tabulon: the window
  // lists the titles and the two rows as the view's Copy gives them.
  Choose(L"&Table View");
  HWND table = ViewWindowOfClass(L"Vasora Table View");
  ASSERT_NE(table, nullptr);
  ClickRow(table, 2);
  ClickRow(table, 3, true);
  const Rows first = AddSelectionToTabulon(table);
  ASSERT_EQ(first.size(), 3u) << "the titles and two rows";
  ASSERT_TRUE(::IsWindowVisible(tabulon->List()));
  EXPECT_FALSE(::IsWindowVisible(tabulon->Notice()));
  Listed listed = ListOf(tabulon->List());
  EXPECT_EQ(listed.Filled(), first);
  // The cells keep their places in the sheet: rows numbered from 1, the block where the
  // module put it.
  ASSERT_FALSE(listed.numbers.empty());
  EXPECT_EQ(listed.numbers[0], L"1");
  EXPECT_EQ(listed.BlankAtTop(), listed.rows.size() - first.size()) << "the block ends the sheet";

  // Save as CSV writes what the window lists, the places kept.
  const size_t width = listed.rows[0].size();
  std::filesystem::path saved = folder_ / "tabulon.csv";
  ASSERT_TRUE(tabulon->SaveAsCsv(saved.wstring()));
  EXPECT_EQ(FileBytes(saved), CsvOf(listed.rows, width));

  // A second Add, of the first row alone, while the window is open: it follows on the host's
  // idle pass with the new block below the first.
  ClickRow(table, 0);
  const Rows second = AddSelectionToTabulon(table);
  ASSERT_EQ(second.size(), 2u);
  listed = ListOf(tabulon->List());
  Rows both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(listed.Filled(), both);

  // The button's save dialog, answered with a file name, writes the file as the window holds it.
  std::filesystem::path chosen = folder_ / "chosen.csv";
  HWND owner = nullptr;
  TestSupport::AllowDialogs modal;
  TestSupport::ModalScript script({[&] {
    HWND dialog = TestSupport::FindDialog(L"Save Tabulon as CSV");
    if (!dialog) return false;
    owner = ::GetWindow(dialog, GW_OWNER);
    HWND name = ::GetDlgItem(dialog, edt1);
    if (!name) name = ::GetDlgItem(dialog, cmb13);
    ::SetWindowTextW(name, chosen.wstring().c_str());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }});
  HWND save = ::FindWindowExW(tabulon->Handle(), nullptr, L"Button", nullptr);
  ASSERT_NE(save, nullptr);
  ::SendMessageW(save, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(owner, program_->Handle());
  EXPECT_EQ(FileBytes(chosen), CsvOf(listed.rows, listed.rows[0].size()));

  // Its frame closed as the user closes it, the window lets go; chosen again, it opens over
  // the same sheet.
  const HWND frame = tabulon->Frame();
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(tabulon->IsOpen());
  EXPECT_FALSE(::IsWindow(frame));
  Choose(L"Ta&bulon");
  ASSERT_TRUE(tabulon->IsOpen());
  EXPECT_EQ(ListOf(tabulon->List()).Filled(), both);
}

TEST_F(TabulonAndPreferences, TheTabulonAsCsvQuotesWhatNeedsItAndAFileThatCannotBeWrittenIsNamedAndKept) {
  // Cells as a sheet may hold them: separators, quotes and line breaks in a text, a gap
  // between cells, a number with its "." decimals.
  ZefStandIn::TabulonSheet::Cells cells = {{{0, 1}, L"a,b"},         {{0, 2}, L"say \"so\""}, {{1, 0}, L"two\r\nlines"},
                                           {{2, 2}, L"3.25"},          {{3, 0}, L"\x00e9t\x00e9"}};
  EXPECT_EQ(Kymora::TabulonCsv(cells),
            ",\"a,b\",\"say \"\"so\"\"\"\r\n\"two\r\nlines\",,\r\n,,3.25\r\n\xc3\xa9t\xc3\xa9,,\r\n");
  EXPECT_EQ(Kymora::TabulonCsv({}), "");

  ZefStandIn::TabulonSheet& sheet = program_->Recording()->Chain().File().Tabulon();
  sheet.Put(0, 0, L"kept?");
  Choose(L"Ta&bulon");
  Kymora::TabulonWindow* tabulon = program_->Tabulon();
  ASSERT_NE(tabulon, nullptr);
  // A file in a folder that is not there, a folder's name, and a file another program holds
  // open: a message names the file, and what was there stays whole, with no temporary file
  // left beside it.
  const std::filesystem::path held = folder_ / "held.csv", folder = folder_ / "folder.csv";
  std::ofstream(held, std::ios::binary) << "old";
  std::filesystem::create_directory(folder);
  HANDLE holder = ::CreateFileW(held.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  struct Case {
    const char* name;
    std::filesystem::path path;
  };
  for (const Case& c : {Case{"missing folder", folder_ / "missing" / "tabulon.csv"}, Case{"folder", folder},
                        Case{"held open", held}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(tabulon->SaveAsCsv(c.path.wstring()));
    const std::vector<std::wstring> shown = TestSupport::TakeStrayDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(L"The Tabulon cannot be saved as " + c.path.wstring() + L": "), std::wstring::npos)
        << Narrow(shown[0]);
  }
  ::CloseHandle(holder);
  EXPECT_EQ(FileBytes(held), "old");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
            (std::set<std::string>{"held.csv", "folder.csv", "tabulon.hea", "tabulon.dat"}));
}

TEST_F(TabulonAndPreferences, DisplayPreferencesOkTellsEveryDocumentAndViewOnceAndThePlotsTakeTheGridCancelChangesNothing) {
  Choose(L"&Analysis View");
  Choose(L"&Classifier View");
  HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
  ASSERT_NE(analysis, nullptr);
  ASSERT_NE(ViewWindowOfClass(L"MVN::Vasora Classifier View"), nullptr);
  // The Analysis View on top, where the screen shows it.
  for (const auto& view : session_->host().DocumentViews())
    if (view.view->Window() == analysis) ::SetWindowPos(view.view->Frame().FrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  const COLORREF chosenGrid = RGB(0x20, 0x60, 0xC0), cancelledGrid = RGB(0xC0, 0x30, 0x90);
  const LONG showBefore = [&] {
    LONG value = 0;
    Recording().GetSetting(ZEF::kPrefShowGrid, &value);
    return value;
  }();
  ASSERT_NE(showBefore, 0);
  ASSERT_EQ(PixelsOnScreen(analysis, chosenGrid), 0);

  // The observers that hear the host's display event: every module document and open view.
  std::set<std::wstring> expected;
  auto observerOf = [](IUnknown* object) {
    ZefStandIn::HostPtr<ZEF::IObserver> observer = ZefStandIn::HostPtr<ZEF::IObserver>::Query(object);
    return ZefStandIn::PointerText(observer.get());
  };
  expected.insert(observerOf(program_->Recording()->FirstDocument()->Document()));
  for (const auto& view : session_->host().DocumentViews()) expected.insert(observerOf(view.view->View()));

  struct Case {
    const char* name;
    COLORREF colour;
    int button;
  };
  for (const Case& c : {Case{"Cancel", cancelledGrid, IDCANCEL}, Case{"OK", chosenGrid, IDOK}}) {
    SCOPED_TRACE(c.name);
    session_->host().log().Clear();
    HWND owner = nullptr, dialog = nullptr;
    bool shownChecked = false;
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script({
        [&] {
          dialog = TestSupport::FindDialog(L"Display Preferences");
          if (!dialog) return false;
          owner = ::GetWindow(dialog, GW_OWNER);
          shownChecked = ::IsDlgButtonChecked(dialog, IDC_HOST_SHOW_GRID) == BST_CHECKED;
          ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_HOST_GRID_COLOUR, BN_CLICKED), 0);
          return true;
        },
        [&] {
          HWND colours = DialogOwnedBy(dialog);
          if (!colours) return false;
          ::SetDlgItemInt(colours, kColourRedEdit, GetRValue(c.colour), FALSE);
          ::SetDlgItemInt(colours, kColourGreenEdit, GetGValue(c.colour), FALSE);
          ::SetDlgItemInt(colours, kColourBlueEdit, GetBValue(c.colour), FALSE);
          ::PostMessageW(colours, WM_COMMAND, IDOK, 0);
          return true;
        },
        [&] {
          if (DialogOwnedBy(dialog)) return false;
          ::PostMessageW(dialog, WM_COMMAND, c.button, 0);
          return true;
        },
    });
    Choose(L"Display &Preferences...");
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(owner, program_->Handle());
    EXPECT_TRUE(shownChecked) << "the dialog starts at the recording's values";
    LONG colour = 0;
    Recording().GetInteger(ZEF::kPrefGridColour, &colour);
    const std::vector<std::wstring> heard = session_->host().log().LinesOf(L"HostEvent");
    if (c.button == IDCANCEL) {
      EXPECT_NE(static_cast<COLORREF>(colour), cancelledGrid);
      EXPECT_EQ(heard, std::vector<std::wstring>{});
      EXPECT_EQ(PixelsOnScreen(analysis, cancelledGrid), 0);
      continue;
    }
    EXPECT_EQ(static_cast<COLORREF>(colour), chosenGrid);
    // Once each: no observer twice, and every document and view among them.
    std::set<std::wstring> observers;
    for (const std::wstring& line : heard) {
      SCOPED_TRACE(Narrow(line));
      EXPECT_TRUE(observers.insert(line.substr(line.find_last_of(L' ') + 1)).second) << "heard twice";
    }
    for (const std::wstring& observer : expected) EXPECT_EQ(observers.count(observer), 1u) << Narrow(observer);
    // The module read the new colour: the Analysis View's plot draws its grid in it.
    EXPECT_GT(PixelsOnScreen(analysis, chosenGrid), 20);
  }

  // The choice is the program's: a recording opened afterwards starts with it (the offer to
  // save the analysis declined).
  TestSupport::AllowDialogs modal;
  TestSupport::ModalScript declineToSave({[&] {
    HWND offer = TestSupport::FindDialog(L"Kymora");
    if (offer) ::PostMessageW(offer, WM_COMMAND, IDNO, 0);
    return offer != nullptr;
  }});
  ASSERT_TRUE(program_->OpenRecordingFile(header_.wstring()));
  Pump();
  EXPECT_TRUE(declineToSave.Finished());
  LONG colour = 0;
  Recording().GetInteger(ZEF::kPrefGridColour, &colour);
  EXPECT_EQ(static_cast<COLORREF>(colour), chosenGrid);
}

}  // namespace
