// The table view's commands through the host's messages and the manager, in a test window
// standing in for the module's Table View: the copy read back from the clipboard by another
// process, CSV files read back byte by byte and by a strict reader, Add to Tabulon on the
// host's sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "foundation/LocaleInfo.h"
#include "foundation/TrueTypeFace.h"
#include "hostbinding/messages/EventHandlers.h"
#include "platform/owl/Clipboard.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostDocumentObject.h"
#include "platform/zef/HostRecording.h"
#include "tableview/GridPane.h"
#include "tableview/GridPrintout.h"
#include "tableview/TableCommands.h"
#include "tableview/TableView.h"
#include "tableview/TableViewMgr.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/tableview/StrictCsv.h"
#include "tests/tableview/TableFakes.h"

namespace {

using TableTest::Records;
using TVF::TVF_TableView;

constexpr ULONG kTitlesAndLabels = 0x060;
// Shows the second grid as well; its texts are those of the main grid with the prefix "s" that
// Open sets.
constexpr ULONG kSecondGrid = 0x002;

// A window holding the clipboard with a format of its own.
class OtherOwner {
 public:
  // A popup without WS_VISIBLE is never shown. The window is needed only as a handle, because the
  // clipboard's owner is a window.
  OtherOwner() : window_(CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
  ~OtherOwner() { DestroyWindow(window_); }
  static UINT Format() { return RegisterClipboardFormatW(L"VasoraTestFormat"); }
  // EmptyClipboard makes the window that opened the clipboard its owner, so the tests can later
  // see whether the owner changed. After SetClipboardData the block belongs to the system and must
  // not be freed here.
  void PutOwnFormat() {
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    SetClipboardData(Format(), block);
    CloseClipboard();
  }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

// Builds the table, the host document and the manager, and drives them by host messages. A test
// calls Open itself with the options it needs; TearDown copes with an Open that stopped halfway or
// was never called.
class TableCommandsTest : public ::testing::Test {
 protected:
  void Open(ULONG options, int rows = 3, int columns = 3) {
    HostFixture::Host();
    // One row and one column more than the data, because row 0 holds the titles and column 0 the
    // row labels. Cells without a text of their own read as "row,column", so 3 rows and 3 columns
    // end with "3,3".
    table = new TableTest::FakeTable(rows + 1, columns + 1);
    for (int c = 1; c <= columns; ++c) {
      table->texts[{0, c}] = L"T" + std::to_wstring(c);
      table->flags[{0, c}] = 0x10;
    }
    for (int r = 1; r <= rows; ++r) table->texts[{r, 0}] = L"Row " + std::to_wstring(r);
    table->secondGridPrefix = L"s";
    documentObject = new ZefStandIn::HostDocumentObject(HostFixture::Host().framework());
    documentObject->AddRef();
    hostDocument = new ZefStandIn::HostDocument(nullptr, nullptr);
    hostDocument->AddRef();
    // The document gets its host object before the window is created, since creating the window
    // already creates the view with this document.
    hostDocument->SetHostObject(static_cast<ZEF::IHostObjectSource*>(documentObject));
    ASSERT_EQ(CreateTableViewManager(&manager), S_OK);
    window = std::make_unique<TableTest::TableHostWindow>(*manager, *table, *actions,
                                                         *static_cast<ZEF::IHostDocument*>(hostDocument), options);
    ASSERT_TRUE(window->Create());
    window->ShowWindow(SW_SHOWNA);
    // The window is made even when the view inside it fails, so the view's own result is checked
    // separately.
    ASSERT_EQ(window->created, S_OK);
    manager->Layout(0, 0, 0, TableTest::kHostWindowWidth, TableTest::kHostWindowHeight, 60, 100, 100);
  }
  // The order matters: the manager takes down its view while the parent window still exists, then
  // the window goes, then the last references. The host is shared by the tests, so a cancel still
  // pending is taken back first.
  void TearDown() override {
    HostFixture::Host().progress().CancelAtReport(0);
    if (manager) manager->Destroy(0);
    window.reset();
    if (manager) manager->Release();
    if (table) table->Release();
    actions->Release();
    if (hostDocument) hostDocument->Release();
    if (documentObject) documentObject->Release();
  }
  // Valid only after Open, and only because CreateTableViewManager makes a TVF_TableViewMgr; the
  // cast itself checks nothing.
  TVF_TableView& View() { return *static_cast<TVF::TVF_TableViewMgr*>(manager)->View(); }
  // A host message to the module window, as the host sends it.
  void Send(ULONG id) {
    ZEF::IMessage* message = nullptr;
    const ULONG none = 0;
    ASSERT_EQ(HostFixture::Host().framework().CreateMessage(id, 0, 0, 0, 0, &none, &message), S_OK);
    window->messages.HandleMessage(message);
    message->Release();
  }
  // The end row is exclusive, so SelectMain(3, 4) selects row 3 alone. The columns are 1 to 3,
  // which matches the default width of Open.
  void SelectMain(int firstRow, int endRow) { View().MainGrid().Selection()->Set({{firstRow, 1}, {endRow, 1}, {1, 1}, {4, 1}}); }
  void SelectSecond(int firstRow, int endRow) {
    View().SecondGrid().Selection()->Set({{firstRow, 1}, {endRow, 1}, {1, 1}, {4, 1}});
  }
  // The cells of the fake table's rows [first, end) of a grid, as the texts read them.
  Records Cells(int first, int end, bool titles, const std::wstring& prefix = L"") {
    Records records;
    if (titles) records.push_back({L"", prefix + L"T1", prefix + L"T2", prefix + L"T3"});
    for (int r = first; r < end; ++r) {
      std::vector<std::wstring> record{prefix + L"Row " + std::to_wstring(r)};
      for (int c = 1; c <= 3; ++c) {
        auto found = table->texts.find({r, c});
        record.push_back(prefix + (found != table->texts.end() ? found->second : std::to_wstring(r) + L"," + std::to_wstring(c)));
      }
      records.push_back(record);
    }
    return records;
  }

  ITableViewManager* manager = nullptr;
  TableTest::FakeTable* table = nullptr;
  // Made with the fixture and not in Open, so TearDown can release it without a null check.
  TableTest::RecordingActions* actions = new TableTest::RecordingActions;
  ZefStandIn::HostDocumentObject* documentObject = nullptr;
  ZefStandIn::HostDocument* hostDocument = nullptr;
  std::unique_ptr<TableTest::TableHostWindow> window;
};

// The clipboard ---------------------------------------------------------------------------------

// The clipboard's Unicode text as another process reads it.
std::wstring ClipboardTextOfAnotherProcess() {
  // The probe prints the word "units" and then each UTF-16 unit in hex. Another process sees only
  // what was really put on the clipboard, not something this process still holds. A failure comes
  // back as text in angle brackets, so the comparison that follows shows it.
  ChildProcess::Result result = ChildProcess::Run(ChildProcess::BuildPath(CLIPBOARD_PROBE_EXE), L"");
  if (result.exitCode != 0 || result.lines.empty()) return L"<probe failed>";
  std::wistringstream units(result.lines[0]);
  std::wstring word;
  units >> word;
  if (word != L"units") return L"<" + result.lines[0] + L">";
  std::wstring text;
  unsigned unit = 0;
  while (units >> std::hex >> unit) text += static_cast<wchar_t>(unit);
  return text;
}

// A foreign format is put on the clipboard first, so its absence afterwards proves that the copy
// emptied the clipboard before it placed its text.
TEST_F(TableCommandsTest, CopyPutsTheRowsOnTheClipboardAsTheOnlyFormatWithTheViewAsOwner) {
  Open(kTitlesAndLabels | kSecondGrid);
  // A tab is the separator here, so this cell must be quoted and its inner quotes doubled to come
  // back whole.
  table->texts[{2, 2}] = L"a\t\"b\"";
  OtherOwner other;
  other.PutOwnFormat();
  Send(ZEF::kMessageCopy);
  EXPECT_EQ(GetClipboardOwner(), View().GetHandle());
  EXPECT_FALSE(IsClipboardFormatAvailable(OtherOwner::Format()));
  EXPECT_EQ(HostFixture::Host().clipboard().lastFlags, 0u);
  const std::wstring text = ClipboardTextOfAnotherProcess();
  const auto records = TableTest::ReadStrictCsv(text, L"\t");
  ASSERT_TRUE(records) << std::string(text.begin(), text.end());
  Records expected = Cells(1, 4, true);
  // A line with nothing but CR LF reads as a record of one empty field.
  expected.push_back({L""});  // the empty line between the two grids
  for (const auto& record : Cells(1, 4, true, L"s")) expected.push_back(record);
  EXPECT_EQ(*records, expected);
}

// Outside row-selection mode a selection's columns are copied, without the row labels.
TEST_F(TableCommandsTest, ASelectionInOneGridCopiesItsRowsAlone) {
  Open(kTitlesAndLabels | kSecondGrid);
  // Row 2 alone, as the end is exclusive. The titles are still copied, with just the selected
  // grid's columns, and the main grid adds nothing.
  SelectSecond(2, 3);
  Send(ZEF::kMessageCopy);
  OWL::TClipboard clipboard(nullptr);
  EXPECT_EQ(clipboard.GetText(), L"sT1\tsT2\tsT3\r\ns2,1\ts2,2\ts2,3\r\n");
  // The clipboard must be closed before the next copy, which could not open it otherwise.
  clipboard.CloseClipboard();
  // Without this both grids would have a selection, and the second copy would not be the main
  // grid's alone.
  View().SecondGrid().Selection()->Clear();
  SelectMain(3, 4);
  Send(ZEF::kMessageCopy);
  OWL::TClipboard again(nullptr);
  EXPECT_EQ(again.GetText(), L"T1\tT2\tT3\r\n3,1\t3,2\t3,3\r\n");
}

// No columns and no options leave nothing to copy, yet the clipboard still gets a block with a
// terminating zero.
TEST_F(TableCommandsTest, AnEmptyTextPutsOneZeroUnit) {
  Open(0, 3, 0);
  Send(ZEF::kMessageCopy);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(block);
  // GlobalSize may round a block up, so only the lower bound can be checked.
  EXPECT_GE(GlobalSize(block), sizeof(wchar_t));
  const auto* units = static_cast<const wchar_t*>(GlobalLock(block));
  EXPECT_EQ(units[0], L'\0');
  GlobalUnlock(block);
  CloseClipboard();
}

// The other window keeps the clipboard open during the copy, which therefore cannot open it. The
// user gets a single message box, and the old contents and their owner stay.
TEST_F(TableCommandsTest, ABusyClipboardShowsTheErrorAndChangesNothing) {
  Open(kTitlesAndLabels);
  OtherOwner other;
  other.PutOwnFormat();
  ASSERT_TRUE(OpenClipboard(other.Handle()));
  Send(ZEF::kMessageCopy);
  // The clipboard is closed before the checks, so a failed one cannot leave it open for the tests
  // after this.
  CloseClipboard();
  const auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Unable to copy to clipboard at present");
  EXPECT_EQ(boxes[0].caption, L"Error");
  EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(IsClipboardFormatAvailable(OtherOwner::Format()));
  EXPECT_EQ(GetClipboardOwner(), other.Handle());
}

// The cancel comes at the first progress report, while the text is still being built. The
// clipboard may be emptied only once the text is complete, or the old contents would be lost.
TEST_F(TableCommandsTest, ACancelledCopyLeavesTheClipboardAsItWas) {
  Open(kTitlesAndLabels, 20);
  OtherOwner other;
  other.PutOwnFormat();
  HostFixture::Host().progress().CancelAtReport(1);
  Send(ZEF::kMessageCopy);
  EXPECT_TRUE(IsClipboardFormatAvailable(OtherOwner::Format()));
  EXPECT_EQ(GetClipboardOwner(), other.Handle());
}

// CSV files -------------------------------------------------------------------------------------

std::string FileBytes(const std::wstring& path) {
  // Binary mode keeps CR LF as two bytes. A file that cannot be opened gives an empty string.
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Skips the two bytes of the byte order mark and joins the rest in pairs, low byte first: 41 00
// becomes "A". The casts to unsigned char keep bytes from 0x80 up from turning negative and
// spoiling the high half.
std::wstring Utf16Text(const std::string& bytes) {
  std::wstring text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

// Opens the view with titles and labels for each test. The application's language is set back at
// the end because the host is shared with the other tests.
class CsvExportTest : public TableCommandsTest {
 protected:
  void SetUp() override { Open(kTitlesAndLabels); }
  void TearDown() override {
    HostFixture::Host().application().SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    TableCommandsTest::TearDown();
  }
  // Gives the path directly, so no file dialog is asked.
  HRESULT Export(const std::wstring& path) { return manager->ExportCsv(0, MVN::String(path.c_str()).Interface()); }
  // Read from the same locale snapshot that the export uses, so the tests hold whatever the user's
  // settings are.
  std::wstring Separator() const { return MVN::LocaleInfo::Instance().listSeparator; }

  ChildProcess::ScratchFolder folder;
};

// A title above U+00FF, certain languages or a cell outside the code page each lead to UTF-16 with
// a byte order mark; otherwise the file is written in the code page. German shows that the whole
// language identifier counts: 0x0007 gives UTF-16, 0x0407 does not.
TEST_F(CsvExportTest, TheEncodingFollowsTitleLanguageAndText) {
  struct Case {
    const char* name;
    const wchar_t* title;
    LANGID language;
    const wchar_t* channelCell;  // the text of cell (1, 1)
    bool unicode;
  };
  const Case cases[] = {
      {"title above U+00FF", L"Messung \x0394", 0x0409, L"1,1", true},
      {"Japanese", L"plain", 0x0411, L"1,1", true},
      {"German without region", L"plain", 0x0007, L"1,1", true},
      {"German, Germany", L"plain", 0x0407, L"1,1", false},
      {"text outside the code page", L"plain", 0x0409, L"\x4e2d\x6587", true},
  };
  for (const Case& c : cases) {
    // Each case sets the title, the language and the cell anew, so nothing carries over from the
    // case before.
    documentObject->SetTitle(c.title);
    HostFixture::Host().application().SetLanguage(c.language);
    table->texts[{1, 1}] = c.channelCell;
    const std::wstring path = folder.Path() + L"\\export.csv";
    ASSERT_EQ(Export(path), S_OK) << c.name;
    const std::string bytes = FileBytes(path);
    // Deleted as soon as it is read, so the next case cannot read an old file and a failed check
    // leaves nothing behind.
    DeleteFileW(path.c_str());
    std::wstring text;
    if (c.unicode) {
      ASSERT_GE(bytes.size(), 2u) << c.name;
      EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << c.name;
      EXPECT_EQ(bytes.size() % 2, 0u) << c.name;
      text = Utf16Text(bytes);
    } else {
      EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE") << c.name;
      // The narrow string is turned back into wide text through the code page, so one reader
      // serves both encodings.
      text = MVN::String(bytes.c_str()).c_str();
    }
    EXPECT_NE(text.back(), L'\0') << c.name;  // no terminating zero
    const auto records = TableTest::ReadStrictCsv(text, Separator());
    ASSERT_TRUE(records) << c.name;
    EXPECT_EQ(*records, Cells(1, 4, true)) << c.name;
  }
}

// The user's list separator, here ";" set in the process's locale snapshot, separates the
// fields; a field holding it is quoted.
TEST_F(CsvExportTest, TheUsersListSeparatorSeparatesTheFields) {
  // This points into the snapshot itself and not to a copy, so writing through it changes the
  // separator for the whole process.
  wchar_t* separator = MVN::LocaleInfo::Instance().listSeparator;
  const std::wstring saved = separator;
  wcscpy(separator, L";");
  table->texts[{2, 2}] = L"1;5";
  const std::wstring path = folder.Path() + L"\\semicolon.csv";
  const HRESULT result = Export(path);
  // Put back before the first ASSERT, which would otherwise leave the test early with ";" still
  // set for those that follow.
  wcscpy(separator, saved.c_str());
  ASSERT_EQ(result, S_OK);
  const std::string bytes = FileBytes(path);
  DeleteFileW(path.c_str());
  // The first field is the empty corner above the labels. The cell "1,1" stands without quotes
  // because a comma is no separator here, while "1;5" in row 2 needs them.
  EXPECT_EQ(bytes.substr(0, 21), ";T1;T2;T3\r\nRow 1;1,1;");
  const auto records = TableTest::ReadStrictCsv(MVN::String(bytes.c_str()).c_str(), L";");
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, Cells(1, 4, true));
}

// A folder that does not exist gives the Win32 error as an HRESULT and creates nothing. A
// cancelled export leaves the earlier file byte for byte, so the new contents may not go straight
// into the target.
TEST_F(CsvExportTest, FailuresLeaveNoFileAndTheTargetAsItWas) {
  const std::wstring missing = folder.Path() + L"\\missing\\export.csv";
  const HRESULT result = Export(missing);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(HRESULT_FACILITY(result), FACILITY_WIN32);
  EXPECT_EQ(GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);

  const std::wstring target = folder.Path() + L"\\kept.csv";
  { std::ofstream(target.c_str(), std::ios::binary) << "old contents"; }
  // Makes the table long enough for the export to reach its second progress report, where it is
  // cancelled with part of the rows done.
  table->rows = 30;
  HostFixture::Host().progress().CancelAtReport(2);
  EXPECT_EQ(Export(target), HRESULT_FROM_WIN32(ERROR_CANCELLED));
  EXPECT_EQ(FileBytes(target), "old contents");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder.Path() + L"\\*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);  // no temporary file left behind
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  DeleteFileW(target.c_str());
}

// Takes the place of the system's save dialog: it checks the fields the export fills in and
// returns FALSE, as the real one does when the user cancels.
BOOL WINAPI CancelledDialog(OPENFILENAMEW* dialog) {
  EXPECT_GE(dialog->nMaxFile, static_cast<DWORD>(MAX_PATH));
  EXPECT_STREQ(dialog->lpstrTitle, L"Export to CSV file");
  EXPECT_STREQ(dialog->lpstrDefExt, L"csv");
  EXPECT_EQ(dialog->Flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  return FALSE;
}

TEST_F(CsvExportTest, ANullPathAsksTheDialogAndACancelAnswersFailure) {
  // The setter returns the function used until now, which is put back below so that later tests do
  // not get this one.
  TVF::SaveFileDialog previous = TVF::SetSaveFileDialog(&CancelledDialog);
  EXPECT_EQ(manager->ExportCsv(0, nullptr), E_FAIL);
  TVF::SetSaveFileDialog(previous);
}

// The file left for Python's csv module (a ctest step after this program), with the cells
// expected, one record per line, fields as JSON strings.
TEST_F(CsvExportTest, LeavesAFileForAnOutsideReader) {
  // One cell holds a possible separator, the other a quote and a line break, the characters for
  // which a field must be quoted.
  table->texts[{1, 2}] = L"semi;colon";
  table->texts[{2, 3}] = L"quote \" and\r\nline";
  const std::wstring folderOfProgram = TestSupport::ProgramFolder();
  ASSERT_EQ(Export(folderOfProgram + L"\\tableview_export.csv"), S_OK);
  std::ofstream expected((folderOfProgram + L"\\tableview_export.expected").c_str(), std::ios::binary);
  std::wstring separator = Separator();
  // The first line names the separator, since the outside reader cannot know this machine's
  // setting.
  expected << std::string(separator.begin(), separator.end()) << "\n";
  for (const auto& record : Cells(1, 4, true)) {
    std::string line;
    for (const std::wstring& field : record) {
      // An empty line means this is the record's first field, so it opens the list; the later
      // fields get a comma.
      line += line.empty() ? "[" : ", ";
      line += '"';
      for (wchar_t c : field) {
        // A quote or backslash gets a backslash in front and is then added itself by the last
        // branch. CR and LF are written as the two characters of their escapes, so one record
        // stays on one line.
        if (c == L'"' || c == L'\\') line += '\\';
        if (c == L'\r') line += "\\r";
        else if (c == L'\n') line += "\\n";
        else line += static_cast<char>(c);
      }
      line += '"';
    }
    expected << line << "]\n";
  }
}

// Add to Tabulon -----------------------------------------------------------------------------------

TEST_F(TableCommandsTest, AddToTabulonFillsTheHostSheet) {
  Open(kTitlesAndLabels | kSecondGrid);
  ZefStandIn::TabulonSheet& sheet = documentObject->Tabulon();
  EXPECT_EQ(manager->AddToTabulon(0), S_OK);
  EXPECT_EQ(sheet.At(3, 1), L"T1");
  EXPECT_EQ(sheet.At(6, 3), L"3,3");
  EXPECT_EQ(sheet.At(8, 1), L"sT1");  // the second grid's block after one free row
  EXPECT_EQ(sheet.At(11, 0), L"sRow 3");
}

// A selection outside row mode carries no labels, so its cells start in column 0: the titles in
// row 3 and the selected row in row 4.
TEST_F(TableCommandsTest, AddToTabulonTakesOnlyTheSecondGridsSelection) {
  Open(kTitlesAndLabels | kSecondGrid);
  SelectSecond(2, 3);
  EXPECT_EQ(manager->AddToTabulon(0), S_OK);
  const auto& cells = documentObject->Tabulon().Dump();
  ASSERT_EQ(cells.size(), 6u);  // three titles, three cells of one row
  EXPECT_EQ(documentObject->Tabulon().At(4, 0), L"s2,1");
}

// With the rows up to the limit taken there is no place for the block. Neither this nor a missing
// Tabulon is an error: both answer S_FALSE.
TEST_F(TableCommandsTest, AddToTabulonAnswersFalseWithoutRoomOrWithoutATabulon) {
  Open(kTitlesAndLabels);
  ZefStandIn::TabulonSheet& sheet = documentObject->Tabulon();
  for (LONG row = 2; row < TVF::kTabulonRowLimit; ++row) sheet.Put(row, 0, L"x");
  EXPECT_EQ(manager->AddToTabulon(0), S_FALSE);
  documentObject->SetTabulonAvailable(false);
  EXPECT_EQ(manager->AddToTabulon(0), S_FALSE);
}

}  // namespace

// Printing ---------------------------------------------------------------------------------------

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// SetUp here opens nothing, so each test calls Open with the size it needs. The print service
// belongs to the shared host, so its jobs are cleared before and after each test and its
// availability is set back.
class PrintTest : public TableCommandsTest {
 protected:
  void SetUp() override { service().ResetJobs(); }
  void TearDown() override {
    HostFixture::Host().application().SetPrintServiceAvailable(true);
    service().ResetJobs();
    // A test that stopped early may have left a callback that refers to its own locals, which are
    // gone by now. It is removed while the manager, and with it the view, still exists.
    if (manager) View().MainRenderer()->CellDrawn = nullptr;
    TableCommandsTest::TearDown();
  }
  static ZefStandIn::HostPrintDocument& service() { return HostFixture::Host().application().PrintService(); }
  // The widths the printout gives the row numbers and the columns on the screen's device.
  TVF_Grid::PageLayout ScreenLayout(const RECT& page = RECT{0, 0, 600, 400}) {
    // Asks a real printout for its layout instead of repeating the maths here. The printout lives
    // only as long as this call, so it does not keep the screen grid's selection colours off.
    MVN::COMPtr<ZEFPrintout> printout = View().CreatePrintout(View().MainGrid(), TVF_Grid::kMainGridFlag);
    OWL::TScreenDC screen;
    const OWL::TRect rect(page);
    return static_cast<TVF_Grid::GridPrintout*>(printout.get())->Layout(screen, &rect);
  }
  // The colour of a selected cell's background as the main grid's pane paints it now.
  COLORREF PaneBackground(int x, int y) {
    // Paints straight into a bitmap, so the current options show at once, without waiting for a
    // paint message or a visible window.
    TVF_Grid::GridPane& pane = View().MainGrid().Pane();
    OWL::TScreenDC screen;
    OWL::TBitmap bitmap(screen, pane.Attr.W, pane.Attr.H);
    OWL::TMemoryDC memory(screen);
    memory.SelectObject(bitmap);
    OWL::TRect all(0, 0, pane.Attr.W, pane.Attr.H);
    pane.Paint(memory, false, all);
    return static_cast<COLORREF>(memory.GetPixel(x, y));
  }
};

// The two messages lead to the same service and differ only in the preview flag. Three rows fit
// one page, and the count announced must agree with the pages actually drawn.
TEST_F(PrintTest, PrintAndPreviewGoThroughTheHostsServiceWithThePagesCounted) {
  Open(kTitlesAndLabels);
  Send(ZEF::kMessagePrint);
  Send(ZEF::kMessagePrintOther);
  ASSERT_EQ(service().Jobs().size(), 2u);
  for (const ZefStandIn::PrintJob& job : service().Jobs()) {
    EXPECT_EQ(job.result, S_OK);
    EXPECT_EQ(job.title, L"Recording: Fake table");
    EXPECT_EQ(job.pageCount, 1u);
    EXPECT_EQ(job.pages.size(), job.pageCount);
  }
  EXPECT_FALSE(service().Jobs()[0].preview);
  EXPECT_EQ(service().lastMode, 1u);
  EXPECT_TRUE(service().Jobs()[1].preview);
}

// Normally each grid shown is one job. As soon as either grid has a selection, only grids with a
// selection are printed, unless bit 8 asks for whole grids.
TEST_F(PrintTest, WhichGridsArePrinted) {
  struct Case {
    const char* name;
    ULONG options;
    bool mainSelected, secondSelected;
    size_t jobs;
  };
  const Case cases[] = {
      {"nothing selected", kTitlesAndLabels | kSecondGrid, false, false, 2},
      {"the main grid's selection alone", kTitlesAndLabels | kSecondGrid, true, false, 1},
      {"the second grid's selection alone", kTitlesAndLabels | kSecondGrid, false, true, 1},
      {"both selections", kTitlesAndLabels | kSecondGrid, true, true, 2},
      {"whole grids with bit 8", kTitlesAndLabels | kSecondGrid | 0x100, true, false, 2},
      {"no second grid", kTitlesAndLabels, false, false, 1},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh view, so the fixture is taken down inside the loop. The first time
    // nothing is open yet, which the null checks allow. It also clears the jobs, so each count
    // starts at zero.
    TearDown();
    // TearDown releases these pointers but leaves their values. They are set to null so that an
    // Open that stops early does not lead to a second release.
    manager = nullptr;
    table = nullptr;
    hostDocument = nullptr;
    documentObject = nullptr;
    // The old one was released by TearDown, and Open does not make a new one.
    actions = new TableTest::RecordingActions;
    Open(c.options, 20);
    if (c.mainSelected) SelectMain(2, 5);
    if (c.secondSelected) SelectSecond(1, 3);
    Send(ZEF::kMessagePrint);
    ASSERT_EQ(service().Jobs().size(), c.jobs) << c.name;
  }
}

TEST_F(PrintTest, WithoutAPrintServiceNothingIsPrinted) {
  Open(kTitlesAndLabels);
  HostFixture::Host().application().SetPrintServiceAvailable(false);
  Send(ZEF::kMessagePrint);
  EXPECT_TRUE(service().Jobs().empty());
}

// 150 rows and 30 columns need several pages in both directions. The pages are numbered across
// first: with three horizontal pages, 0 to 2 are the first vertical page, and 0, 3 and 6 carry the
// row numbers.
TEST_F(PrintTest, PagesShowTitlesOnTheFirstVerticalPageAndRowNumbersOnTheFirstHorizontalOne) {
  Open(kTitlesAndLabels, 150, 30);
  std::vector<TVF::DrawnCell> drawn;
  // Collects each cell as it is drawn, over all pages, so the test can later count texts that
  // appear twice or not at all.
  View().MainRenderer()->CellDrawn = [&](const TVF::DrawnCell& cell) { drawn.push_back(cell); };
  Send(ZEF::kMessagePrint);
  View().MainRenderer()->CellDrawn = nullptr;
  ASSERT_EQ(service().Jobs().size(), 1u);
  const ZefStandIn::PrintJob& job = service().Jobs()[0];
  // Uses the page rectangle the job was printed with, so the widths and heights match the pixels
  // read below.
  const TVF_Grid::PageLayout layout = ScreenLayout(job.pageRect);
  const int h = layout.horizontalPages;
  ASSERT_GT(h, 1);
  ASSERT_EQ(job.pageCount % h, 0u);
  const int v = static_cast<int>(job.pageCount) / h;
  ASSERT_GT(v, 1);
  EXPECT_EQ(job.pages.size(), job.pageCount);
  const int rnw = layout.rowNumberWidth;
  ASSERT_GT(rnw, 2);
  for (int p = 0; p < static_cast<int>(job.pages.size()); ++p) {
    const ZefStandIn::PageImage& page = job.pages[static_cast<size_t>(p)];
    const bool firstVertical = p < h, firstHorizontal = p % h == 0;
    // A point 20 pixels inside the first column of the page. On the first horizontal page the row
    // numbers come before it, so their width is added.
    const int titleX = (firstHorizontal ? rnw : 0) + 20;
    // The outlined title box's top side, in black, only on the first vertical page.
    EXPECT_EQ(page.Pixel(titleX, 0) == kBlack, firstVertical) << "page " << p;
    // The row number's outlined box: its right side just left of the columns.
    const int rowMiddle = (firstVertical ? layout.titleBand : 0) + layout.rowHeight + layout.rowHeight / 2;
    // On the other pages the same point lies inside a column, where no black line is drawn.
    EXPECT_EQ(page.Pixel(rnw - 1, rowMiddle) == kBlack, firstHorizontal) << "page " << p;
  }
  // Cell text starts 9 pixels inside its column; every printed cell appears once.
  std::map<std::wstring, int> seen;
  for (const TVF::DrawnCell& cell : drawn)
    if (!cell.text.IsEmpty()) ++seen[cell.text.c_str()];
  // Each cell's text holds its own row and column, so a count of 2 would mean a cell repeated on a
  // second page.
  for (const auto& entry : seen) EXPECT_EQ(entry.second, 1) << std::string(entry.first.begin(), entry.first.end());
  // The last row and column prove that the pages reach the table's far corner.
  EXPECT_EQ(seen.count(L"150,30"), 1u);
  EXPECT_EQ(seen.count(L"1,1"), 1u);
  const auto first = std::find_if(drawn.begin(), drawn.end(), [](const TVF::DrawnCell& cell) { return cell.text == L"1,1"; });
  ASSERT_NE(first, drawn.end());
  EXPECT_EQ(first->rect.left, rnw + TVF_Grid::kPrintCellInset);
}

// The range 11 to 211 has an exclusive end, so 200 rows are expected over several pages. Only
// column 1 is counted, which gives one text for each row.
TEST_F(PrintTest, ASelectionTallerThanAPagePrintsEachRowOnce) {
  Open(kTitlesAndLabels, 300, 2);
  SelectMain(11, 211);
  std::map<std::wstring, int> seen;
  View().MainRenderer()->CellDrawn = [&](const TVF::DrawnCell& cell) {
    if (cell.cell.column.index == 1 && !cell.text.IsEmpty()) ++seen[cell.text.c_str()];
  };
  Send(ZEF::kMessagePrint);
  ASSERT_EQ(service().Jobs().size(), 1u);
  EXPECT_GT(service().Jobs()[0].pageCount, 1u);
  EXPECT_EQ(seen.size(), 200u);
  for (int r = 11; r < 211; ++r) EXPECT_EQ(seen[std::to_wstring(r) + L",1"], 1) << r;
}

TEST_F(PrintTest, TrailingPlaceholderColumnsAreLeftOut) {
  Open(kTitlesAndLabels, 3, 3);
  // The flag is set on the first data row's cells, which is enough to mark the whole column.
  table->flags[{1, 3}] = 0x80;
  table->flags[{1, 2}] = 0x80;  // two trailing placeholder columns: one stays, undrawn
  std::set<int> columns;
  View().MainRenderer()->CellDrawn = [&](const TVF::DrawnCell& cell) { columns.insert(cell.cell.column.index); };
  Send(ZEF::kMessagePrint);
  EXPECT_EQ(columns, (std::set<int>{1}));
}

// Printing a selection, each printed row carries its own label: the labels of rows 11 to 210,
// not those of rows 1 to 200, down to the last one.
TEST_F(PrintTest, APrintedSelectionCarriesTheLabelsOfItsOwnRows) {
  Open(kTitlesAndLabels, 300, 2);
  SelectMain(11, 211);
  // Forgets what was asked while the view was opened and shown, so the labels found below come
  // from printing.
  table->asked.clear();
  Send(ZEF::kMessagePrint);
  ASSERT_EQ(service().Jobs().size(), 1u);
  std::set<int> labelled;
  for (const std::wstring& call : table->asked) {
    int grid = 0, row = 0, column = -1;
    // Picks the table's log entries for texts, in the order grid, row, column. Column 0 holds the
    // labels, so the rows collected are those whose label was asked for.
    if (swscanf(call.c_str(), L"text %d %d %d", &grid, &row, &column) == 3 && column == 0) labelled.insert(row);
  }
  for (int r : {11, 120, 201, 210}) EXPECT_EQ(labelled.count(r), 1u) << "row " << r;
  // Row 211 is the exclusive end of the selection; asking for its label would be one row too many.
  EXPECT_EQ(labelled.count(211), 0u);
}

// Trailing placeholder columns are not printed, so they take no pages: a table that fits one
// page once they are left out prints on one.
TEST_F(PrintTest, TrailingPlaceholderColumnsTakeNoPages) {
  Open(kTitlesAndLabels, 3, 30);
  // Columns 3 to 30 are placeholders, so only two columns are left, and these fit one page across.
  for (int c = 3; c <= 30; ++c) table->flags[{1, c}] = 0x80;
  Send(ZEF::kMessagePrint);
  ASSERT_EQ(service().Jobs().size(), 1u);
  EXPECT_EQ(service().Jobs()[0].pageCount, 1u);
  EXPECT_EQ(service().Jobs()[0].pages.size(), 1u);
}

// A printout turns the highlight off on the screen grid for as long as it lives, and its release
// turns it back on. The inner block sets the moment of that release.
TEST_F(PrintTest, TheScreenGridShowsNoSelectionColoursWhileAPrintoutExists) {
  Open(kTitlesAndLabels);
  SelectMain(1, 3);
  // A point near the right edge of the first column in the first row, inside the selection and
  // clear of the cell's text.
  const int x = View().MainGrid().Pane().Column(0)->width - 4, y = 4;
  const COLORREF selected = PaneBackground(x, y);
  {
    MVN::COMPtr<ZEFPrintout> printout = View().CreatePrintout(View().MainGrid(), TVF_Grid::kMainGridFlag);
    EXPECT_TRUE(View().MainGrid().Options.NoSelectionHighlight);
    EXPECT_NE(PaneBackground(x, y), selected);
  }
  EXPECT_FALSE(View().MainGrid().Options.NoSelectionHighlight);
  EXPECT_EQ(PaneBackground(x, y), selected);
}

// Goes through the printout by hand, as a host would, and plays the recorded page onto a bitmap to
// show that the drawing does not depend on the device it was made for.
TEST_F(PrintTest, APageDrawnIntoAMetafilePlaysBack) {
  Open(kTitlesAndLabels);
  const TVF_Grid::PageLayout layout = ScreenLayout();
  MVN::COMPtr<ZEFPrintout> printout = View().CreatePrintout(View().MainGrid(), TVF_Grid::kMainGridFlag);
  OWL::TScreenDC screen;
  const OWL::TRect page(0, 0, 600, 400);
  OWL::TMetaFileDC metafile(screen);
  // Comes before the page count and the page itself, because it hands over the page size and the
  // device they are worked out for.
  ASSERT_EQ(printout->BeginPrinting(&page, metafile, nullptr), S_OK);
  ULONG count = 0;
  ASSERT_EQ(printout->GetPageCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(printout->PrintPage(0, &page), S_OK);
  // Closing ends the recording and hands over the finished metafile; nothing can be drawn into the
  // metafile context after this.
  OWL::TEnhMetaFile recorded = metafile.Close();
  ASSERT_TRUE(recorded.IsValid());
  ENHMETAHEADER header{};
  // The header's bounds include their last pixel, while a TRect ends one past it, so 1 is added to
  // the right and bottom below. Without that the picture would be played slightly shrunk.
  ASSERT_TRUE(recorded.GetHeader(header));
  OWL::TBitmap bitmap(screen, 600, 400);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  OWL::TBrush white(OWL::TColor(RGB(255, 255, 255)));
  // A white ground first, so that the black pixel checked at the end can only come from the page
  // played onto it.
  memory.FillRect(page, white);
  // The recorded frame maps the drawing's extent; play it onto the same extent.
  const OWL::TRect bounds(header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                          header.rclBounds.bottom + 1);
  ASSERT_TRUE(recorded.PlayOnto(memory, bounds));
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(layout.rowNumberWidth + 20, 0)), kBlack);  // the first title box's top
}

// The page's fonts scale with it: TrueType, even where the screen grid's face (the default GUI
// font's) is a bitmap font, which comes in a few sizes only.
TEST_F(PrintTest, ThePagesFontsAreTrueType) {
  Open(kTitlesAndLabels);
  MVN::COMPtr<ZEFPrintout> printout = View().CreatePrintout(View().MainGrid(), TVF_Grid::kMainGridFlag);
  OWL::TScreenDC screen;
  const OWL::TRect page(0, 0, 600, 400);
  OWL::TMetaFileDC metafile(screen);
  ASSERT_EQ(printout->BeginPrinting(&page, metafile, nullptr), S_OK);
  ASSERT_EQ(printout->PrintPage(0, &page), S_OK);
  OWL::TEnhMetaFile recorded = metafile.Close();
  // The metafile is walked record by record instead of being played, since the fonts the page
  // asked for stand in its font creation records. The vector's address travels through the LPARAM,
  // and returning 1 keeps the walk going.
  std::vector<LOGFONTW> fonts;
  ::EnumEnhMetaFile(
      nullptr, recorded.GetHandle(),
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM found) -> int {
        if (record->iType == EMR_EXTCREATEFONTINDIRECTW)
          reinterpret_cast<std::vector<LOGFONTW>*>(found)->push_back(
              reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record)->elfw.elfLogFont);
        return 1;
      },
      &fonts, nullptr);
  // Makes sure the loop below has something to check; with no font record found it would pass
  // without a single test.
  ASSERT_GE(fonts.size(), 2u) << "the cells' and the headers' fonts";
  for (const LOGFONTW& font : fonts) {
    // Names the face in any failure message.
    SCOPED_TRACE(std::string(font.lfFaceName, font.lfFaceName + wcslen(font.lfFaceName)));
    EXPECT_TRUE(MVN::IsTrueType(font));
  }
}

}  // namespace
