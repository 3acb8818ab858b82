// The Table View in a real frame of the stand-in host, opened the way the host opens it (the
// document's open-view message) over the module's document analysed through "VS_Analyze" on
// synthetic pressure: its names and command states, its layout, selections made with real
// mouse messages on the framework's grids, header double-clicks with the column format
// dialog, the Options button, Add to Tabulon, the host's Copy, Print and Select All, export
// through the real save dialog (with and without a Documents folder), and the newest row while
// the host plays a recording.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "analysis/document/HostQueries.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostApplication.h"
#include "tableview/GridChildren.h"
#include "tableview/GridPane.h"
#include "tableview/GridSelection.h"
#include "tableview/GridToolbar.h"
#include "tableview/TableView.h"
#include "tableview/TableViewMgr.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestOnlineSink.h"
#include "tests/support/TestSupport.h"
#include "tests/views/ViewTestSupport.h"
#include "views/SigFigDialog.h"
#include "views/TableViewOptionsDialog.h"

namespace {

using namespace DocumentFixture;
using namespace ViewTest;
using Vasora::Doc;
using Vasora::VSTableViewEx;

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterModuleObjects();
    BindViewClasses();
    Vasora::InstallTableViewOptionsDialog();
  }

  VSTableViewEx* Open(OpenDocument& open, bool analyse = true) {
    if (analyse) open.Host().SendAutomationMessage(L"VS_Analyze");
    open.Host().Execute(Command(kTableView));
    Pump();
    return dynamic_cast<VSTableViewEx*>(open.doc->View(Doc::kTableSlot));
  }
  // Opened, 1200 x 400 and painted once: the columns drawn have their format entries.
  VSTableViewEx* OpenPainted(OpenDocument& open) {
    VSTableViewEx* view = Open(open);
    if (!view) return nullptr;
    SizeClient(*view, 1200, 400);
    Grab(view->GetHandle());
    return view;
  }
  static ZefStandIn::OpenedView& LastOpened() { return *HostFixture::Host().DocumentViews().back().view; }
  static TVF::TVF_TableView& Table(OpenDocument& open) {
    return *static_cast<TVF::TVF_TableViewMgr*>(open.doc->GetTableViewManager())->View();
  }
  static const TVF_Grid::CellRange& Selected(TVF_Grid::EventGridControl& grid) { return grid.Selection()->Range(); }
  // The view moved so that its client area is w x h.
  static void SizeClient(VSTableViewEx& view, int w, int h) {
    const OWL::TRect window = view.GetWindowRect(), client = view.GetClientRect();
    const int dx = window.Width() - client.Width(), dy = window.Height() - client.Height();
    ::MoveWindow(view.GetHandle(), 0, 0, w + dx, h + dy, TRUE);
  }
  // A window's rectangle in the client area of another (by default its parent).
  static OWL::TRect PlaceOf(HWND window, HWND in = nullptr) {
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, in ? in : ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return OWL::TRect(r.left, r.top, r.right, r.bottom);
  }
  // Presses and releases the mouse on a data cell of a grid (row and column from 0).
  static void Click(TVF_Grid::EventGridControl& grid, int row, int column = 0) {
    OWL::TRect cell;
    ASSERT_TRUE(grid.Pane().GetCellRect(row, column, cell)) << row << " " << column;
    const LPARAM at = MAKELPARAM(cell.left + 5, cell.top + 5);
    ::SendMessageW(grid.Pane().GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(grid.Pane().GetHandle(), WM_LBUTTONUP, 0, at);
  }
  // Double-clicks the header of data column c of the main grid.
  static void DoubleClickHeader(TVF::TVF_TableView& table, int column) {
    OWL::TRect cell;
    ASSERT_TRUE(table.MainGrid().Pane().GetCellRect(0, column, cell));
    const LPARAM at = MAKELPARAM(cell.left + 5, 5);
    HWND title = table.MainGrid().TitleBar().GetHandle();
    ::SendMessageW(title, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(title, WM_LBUTTONUP, 0, at);
    ::SendMessageW(title, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(title, WM_LBUTTONUP, 0, at);
  }
  // Double-clicks the header of data column c and plays the user's part on the column format
  // dialog that opens.
  static void FormatThroughHeader(OpenDocument& open, int column, std::function<void(ExtLib::SigFigDialog&)> user) {
    DialogDriver driver(OnDialog<ExtLib::SigFigDialog>(std::move(user)));
    DoubleClickHeader(Table(open), column);
    EXPECT_TRUE(driver.Ran());
  }
  // The data column (from 0) that shows column id.
  static int DataColumnOf(Vasora::VSTableViewData& model, std::int32_t id) {
    ULONG count = 0;
    model.GetCount(Vasora::kMainGrid, &count);
    for (int c = 0; c + 1 < static_cast<int>(count); ++c)
      if (model.ColumnIdAt(c) == id) return c;
    return -1;
  }
  static std::wstring CellOf(Vasora::VSTableViewData& model, ULONG grid, int row, int column) {
    MVN::String text;
    model.CellText(grid, row, column, text);
    return text.c_str();
  }
};

// --- names, command states, layout

TEST_F(TableViewTest, TheWindowCarriesItsNamesAndTheHostsCommandsItsStates) {
  OpenDocument open;
  open.file_->SetTitle(L"pressure.hea");
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(view->GetHandle(), className, 64);
  EXPECT_STREQ(className, L"Vasora Table View");
  EXPECT_EQ(view->GetWindowText(), L"Vasora TableViewEx");
  EXPECT_STREQ(view->GetTitle().c_str(), L"pressure.hea: Vasora Table View");
  const ULONG_PTR classStyle = ::GetClassLongPtrW(view->GetHandle(), GCL_STYLE);
  EXPECT_EQ(classStyle & (CS_HREDRAW | CS_VREDRAW), ULONG_PTR(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(view->GetStyle() & (WS_CLIPCHILDREN | WS_TABSTOP), DWORD(WS_CLIPCHILDREN | WS_TABSTOP));

  ZefStandIn::OpenedView& opened = LastOpened();
  EXPECT_EQ(StateOf(opened, ZEF::kCommandCopy).text, L"Copy Table View");
  EXPECT_TRUE(StateOf(opened, ZEF::kCommandCopy).enabled);
  EXPECT_EQ(StateOf(opened, ZEF::kCommandPrint).text, L"Print Table View...");
  // Print Preview always, Select All with a model (its row count holds the header row).
  HostFixture::Host().application().PrintService().SetCanPrint(false);
  EXPECT_TRUE(StateOf(opened, ZEF::kCommandViewEnabler).enabled);
  HostFixture::Host().application().PrintService().SetCanPrint(true);
  EXPECT_TRUE(StateOf(opened, ZEF::kCommandTableViewEnabler).enabled);

  // The buttons, in their order along the bottom.
  const struct {
    OWL::TButton& button;
    int id;
    const wchar_t* text;
  } buttons[] = {{view->ExportButton(), 1001, L"Export..."},
                 {view->OptionsButton(), 1000, L"Options..."},
                 {view->TabulonButton(), 1003, L"Add to Tabulon"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.id);
    EXPECT_EQ(::GetDlgCtrlID(b.button.GetHandle()), b.id);
    EXPECT_EQ(b.button.GetWindowText(), b.text);
    EXPECT_EQ(b.button.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER),
              DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER));
    // Tahoma 13, shared by every Table View.
    EXPECT_EQ(b.button.GetWindowFont(), VSTableViewEx::ButtonFont());
  }
  LOGFONTW font{};
  ASSERT_TRUE(::GetObjectW(VSTableViewEx::ButtonFont(), sizeof font, &font));
  EXPECT_STREQ(font.lfFaceName, L"Tahoma");
  EXPECT_EQ(font.lfHeight, 13);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
}

TEST_F(TableViewTest, TheButtonsLie31PixelsAboveTheBottomAndTheTableAboveA39PixelStrip) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  SizeClient(*view, 400, 100);
  Pump();
  ASSERT_EQ(view->GetClientRect().Height(), 100);
  EXPECT_EQ(PlaceOf(view->ExportButton().GetHandle()), OWL::TRect(8, 69, 83, 92));
  EXPECT_EQ(PlaceOf(view->OptionsButton().GetHandle()), OWL::TRect(89, 69, 164, 92));
  EXPECT_EQ(PlaceOf(view->TabulonButton().GetHandle()), OWL::TRect(170, 69, 282, 92));
  EXPECT_EQ(PlaceOf(Table(open).GetHandle()), OWL::TRect(0, 0, 400, 61));

  // Nothing to show: the table gets no room and the buttons stay.
  SizeClient(*view, 0, 0);
  Pump();
  EXPECT_EQ(PlaceOf(Table(open).GetHandle()).Width(), 0);
  EXPECT_EQ(PlaceOf(Table(open).GetHandle()).Height(), 0);
  EXPECT_EQ(PlaceOf(view->TabulonButton().GetHandle()), OWL::TRect(170, 69, 282, 92));
}

// The view's pixels on the screen as the message loop left them, against those of a full
// repaint of it and its children: the pixels that differ outside the rectangle left out.
// (The main grid's toolbar overlaps its vertical scroll bar by a row of pixels, whose colour
// depends on which of the two painted last.)
int StalePixels(VSTableViewEx& view, const OWL::TRect& leftOut) {
  // The canvas's pixels, top row first, read at once.
  auto pixels = [](const GraphTest::Canvas& canvas) {
    std::vector<DWORD> bits(static_cast<std::size_t>(canvas.Width()) * canvas.Height());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = canvas.Width();
    info.bmiHeader.biHeight = -canvas.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::GdiFlush();
    ::GetDIBits(canvas.dc(), static_cast<HBITMAP>(::GetCurrentObject(canvas.dc(), OBJ_BITMAP)), 0,
                static_cast<UINT>(canvas.Height()), bits.data(), &info, DIB_RGB_COLORS);
    return bits;
  };
  const std::unique_ptr<GraphTest::Canvas> shown = GraphTest::GrabWindow(view.GetHandle());
  const std::vector<DWORD> before = pixels(*shown);
  const std::vector<DWORD> after = pixels(*Grab(view.GetHandle()));
  int stale = 0;
  for (int y = 0; y < shown->Height(); ++y)
    for (int x = 0; x < shown->Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * shown->Width() + x;
      stale += !leftOut.Contains(OWL::TPoint(x, y)) && before[i] != after[i];
    }
  return stale;
}

TEST_F(TableViewTest, TheMessageLoopAloneDrawsTheGridsAndButtonsAndRedrawsThemAfterTheFrameIsResized) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  PumpFor(std::chrono::milliseconds(100));
  {
    // Text in the cells and on the buttons, without a forced repaint.
    const std::unique_ptr<GraphTest::Canvas> shown = GraphTest::GrabWindow(view->GetHandle());
    auto ink = [&](HWND window) { return shown->Count(PlaceOf(window, view->GetHandle()), RGB(0, 0, 0)); };
    EXPECT_GT(ink(Table(open).MainGrid().Pane().GetHandle()), 100);
    EXPECT_GT(ink(Table(open).SecondGrid().Pane().GetHandle()), 20);
    EXPECT_GT(ink(view->ExportButton().GetHandle()), 10);
  }
  // The frame grown and shrunk as the user drags its edge: what the loop drew is what a full
  // repaint draws.
  HWND frame = view->GetHandle();
  while (::GetParent(::GetParent(frame))) frame = ::GetParent(frame);
  const OWL::TRect start = PlaceOf(frame);
  for (int step : {120, -90}) {
    SCOPED_TRACE(step);
    ::MoveWindow(frame, start.left, start.top, start.Width() + step, start.Height() + step, TRUE);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(StalePixels(*view, PlaceOf(Table(open).MainGrid().Toolbar()->GetHandle(), view->GetHandle())), 0);
  }
}

// --- selections

TEST_F(TableViewTest, ClickingOneRowMakesItsGroupCurrentAndTwoRowsDoNot) {
  OpenDocument open;
  open.doc->Settings().showCycleMarkers = true;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  open.Host().Execute(Command(kAnalysisView));
  Pump();
  SizeClient(*view, 600, 400);
  Grab(view->GetHandle());
  ASSERT_GT(open.doc->Detector().GroupCount(), 4u);
  TVF_Grid::EventGridControl& main = Table(open).MainGrid();
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  const std::size_t shown = HostFixture::Host().ShownComments().size();

  Click(main, 2);
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);
  EXPECT_EQ(Selected(main).firstRow.index, 3);
  EXPECT_EQ(Selected(main).endRow.index, 4);
  EXPECT_GT(open.file_->TraceDisplay().Scrolls().size(), scrolls);  // the host's trace view follows
  EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown + 1);  // and shows the marker

  // Shift and a second row: two rows, the group stays.
  {
    OwlTest::HeldKeys keys;
    keys.async[VK_LSHIFT] = true;
    keys.state[VK_SHIFT] = true;
    Click(main, 4);
  }
  EXPECT_EQ(Selected(main).endRow.index - Selected(main).firstRow.index, 3);
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);

  // A click in the summary grid clears the main grid's selection and leaves the group.
  Click(Table(open).SecondGrid(), 1);
  EXPECT_FALSE(Selected(main).IsValid());
  EXPECT_TRUE(Selected(Table(open).SecondGrid()).IsValid());
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);

  // And back: the summary's selection goes, the main grid keeps the row just clicked.
  Click(main, 1);
  EXPECT_EQ(open.doc->CurrentGroup(), 1u);
  EXPECT_TRUE(Selected(main).IsValid());
  EXPECT_FALSE(Selected(Table(open).SecondGrid()).IsValid());
}

// A one-row selection reported from the header row (row 0) names no group: the current one
// stays, and nothing is shown in the host's trace view.
TEST_F(TableViewTest, AOneRowSelectionAtTheHeaderRowLeavesTheCurrentGroup) {
  OpenDocument open;
  open.doc->Settings().showCycleMarkers = true;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  ASSERT_GT(open.doc->Detector().GroupCount(), 4u);
  open.doc->SetCurrentCycle(2, false);
  const std::size_t shown = HostFixture::Host().ShownComments().size();
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  const ColumnSpan header = {1, 0, 1};
  EXPECT_EQ(view->ActionHandler()->SelectionChanged(Vasora::kMainGrid, &header, 1), S_OK);
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);
  EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown);
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolls);
}

TEST_F(TableViewTest, AGroupChosenElsewhereSelectsItsRowWithoutTheReportComingBack) {
  OpenDocument open;
  open.doc->Settings().showCycleMarkers = true;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  ASSERT_GT(open.doc->Detector().GroupCount(), 4u);
  const std::size_t shown = HostFixture::Host().ShownComments().size();
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  open.doc->SetCurrentCycle(3, true);
  const TVF_Grid::CellRange& range = Selected(Table(open).MainGrid());
  EXPECT_EQ(range.firstRow.index, 4);
  EXPECT_EQ(range.endRow.index, 5);
  // Only the document's own move of the trace view: no marker, no second move.
  EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown);
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolls + 1);
  EXPECT_EQ(open.doc->CurrentGroup(), 3u);
}

// --- header double-clicks and the column format dialog

TEST_F(TableViewTest, DoubleClickingAMeasurementHeaderFormatsItsColumn) {
  TestSupport::AllowDialogs dialogs;
  OpenDocument open;
  VSTableViewEx* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  const int column = DataColumnOf(model, 1);  // Max Pressure
  ASSERT_GE(column, 0);
  const std::wstring before = CellOf(model, Vasora::kMainGrid, 1, column + 1);

  open.doc->Persistence().modified = false;
  // The dialog opens at 6 figures; 0 and 11 are refused and it stays open; then 3 and OK.
  bool refused = false;
  FormatThroughHeader(open, column, [&](ExtLib::SigFigDialog& dialog) {
    EXPECT_EQ(dialog.figures->GetWindowText(), L"6");
    EXPECT_EQ(dialog.applyToAllBox->GetCheck(), UINT(BST_UNCHECKED));
    int lower = 0, upper = 0;
    dialog.spin->GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 10);
    for (const wchar_t* bad : {L"0", L"11"}) {
      dialog.figures->SetWindowText(bad);
      Press(dialog, IDOK);
      const auto boxes = TestSupport::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u) << bad;
      EXPECT_EQ(boxes[0].text, L"Please enter a whole number between 1 and 10.");
      EXPECT_TRUE(dialog.IsWindow()) << bad;
    }
    refused = true;
    dialog.figures->SetWindowText(L"3");
    Press(dialog, IDOK);
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(model.Settings().FormatFor(1).significantFigures, 3);
  EXPECT_TRUE(open.doc->Persistence().modified);
  const std::wstring after = CellOf(model, Vasora::kMainGrid, 1, column + 1);
  EXPECT_EQ(after, Vasora::FormatTableValue(std::wcstod(before.c_str(), nullptr), {3, 1}).c_str());
  EXPECT_NE(after, before);
}

TEST_F(TableViewTest, ApplyToAllColumnsChangesTheColumnsDrawnAndCancelNothing) {
  TestSupport::AllowDialogs dialogs;
  OpenDocument open;
  // Column 2 (Min Pressure) is not shown: it is never drawn.
  open.doc->Settings().columnShown[Vasora::ColumnFlagOf(2)] = false;
  VSTableViewEx* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  std::set<std::int32_t> drawn;
  for (const auto& entry : model.Settings().formats) drawn.insert(entry.first);
  ASSERT_EQ(drawn.count(2), 0u);
  const int column = DataColumnOf(model, 1);

  // Cancel changes nothing.
  FormatThroughHeader(open, column, [](ExtLib::SigFigDialog& dialog) {
    dialog.figures->SetWindowText(L"2");
    ::SendMessageW(dialog.applyToAllBox->GetHandle(), BM_CLICK, 0, 0);
    Press(dialog, IDCANCEL);
  });
  EXPECT_FALSE(model.Settings().applyToAll);
  for (const auto& entry : model.Settings().formats) EXPECT_NE(entry.second.significantFigures, 2) << entry.first;

  FormatThroughHeader(open, column, [](ExtLib::SigFigDialog& dialog) {
    dialog.figures->SetWindowText(L"8");
    ::SendMessageW(dialog.applyToAllBox->GetHandle(), BM_CLICK, 0, 0);
    Press(dialog, IDOK);
  });
  EXPECT_TRUE(model.Settings().applyToAll);
  std::set<std::int32_t> after;
  for (const auto& entry : model.Settings().formats) {
    after.insert(entry.first);
    EXPECT_EQ(entry.second.significantFigures, 8) << entry.first;
  }
  EXPECT_EQ(after, drawn);

  // The check box keeps its last state for the next column.
  FormatThroughHeader(open, DataColumnOf(model, 3), [](ExtLib::SigFigDialog& dialog) {
    EXPECT_EQ(dialog.applyToAllBox->GetCheck(), UINT(BST_CHECKED));
    EXPECT_EQ(dialog.figures->GetWindowText(), L"8");
    Press(dialog, IDCANCEL);
  });
}

TEST_F(TableViewTest, OnlyADoubleClickOnAMeasurementHeaderOpensTheDialog) {
  OpenDocument open;
  VSTableViewEx* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  ITableUserActionHandler* actions = view->ActionHandler();
  const int maxPressure = DataColumnOf(model, 1) + 1;
  const auto formats = model.Settings().formats.size();
  // No dialog is allowed here: one would be a stray dialog of the test.
  const struct {
    const char* name;
    ULONG flags;
    int row, column;
  } cases[] = {
      {"single click", 8 | 1, 0, maxPressure},
      {"right click", 8 | 4, 0, maxPressure},
      {"a data row", 8 | 2, 1, maxPressure},
      {"the row-header column", 8 | 2, 0, 0},
      {"Used", 8 | 2, 0, DataColumnOf(model, Vasora::kUsedColumn) + 1},
      {"First Cycle", 8 | 2, 0, DataColumnOf(model, Vasora::kFirstCycleColumn) + 1},
      {"beyond the columns", 8 | 2, 0, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actions->HeaderDoubleClick(c.flags, c.row, c.column), S_OK);
    EXPECT_EQ(model.Settings().formats.size(), formats);
  }
  // The other reports: cell edits are not taken, a cell action is accepted.
  EXPECT_EQ(actions->CellEdited(8, 1, 1, nullptr), E_NOTIMPL);
  EXPECT_EQ(actions->CellAction(8, 1, 1, 1, 0), S_OK);
  MVN::COMPtr<IUnknown> unknown;
  EXPECT_EQ(actions->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Out())), S_OK);
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(actions));
}

// --- options

TEST_F(TableViewTest, TheOptionsButtonStoresTheBoxesAndMarksTheDocumentChangedEvenWithoutAChange) {
  TestSupport::AllowDialogs dialogs;
  OpenDocument open(ArterialRecording(1));
  open.doc->Settings().pressureType = Vasora::kArterialPressure;
  open.doc->Settings().ApplyColumnPreset(Vasora::kArterialPressure);
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  Vasora::AnalysisSettings& settings = open.doc->Settings();
  // Flags of the columns arterial pressure does not have, set both ways.
  settings.columnShown[Vasora::ColumnFlagOf(12)] = true;
  settings.columnShown[Vasora::ColumnFlagOf(13)] = false;
  const bool latest = settings.columnShown[Vasora::kAlwaysShowNewestRow];

  // OK with nothing changed.
  {
    DialogDriver driver(OnDialog<Vasora::TableViewOptionsDialog>([&](Vasora::TableViewOptionsDialog& dialog) {
      EXPECT_EQ(::GetParent(dialog.GetHandle()), ::GetAncestor(view->GetHandle(), GA_ROOT));
      int shown = 0;
      for (int k = 1; k <= Vasora::TableViewOptionsDialog::kColumnBoxes; ++k) shown += dialog.ColumnBox(k).IsWindowVisible();
      EXPECT_EQ(shown, 11);
      EXPECT_TRUE(dialog.SummaryBox().IsWindowVisible());
      EXPECT_EQ(dialog.ColumnBox(3).GetWindowText(), L"Dicrotic Notch Pressure");
      EXPECT_EQ(dialog.ColumnBox(11).GetWindowText(), L"Mean Diastolic Pressure");
      Press(dialog, IDOK);
    }));
    view->CmOptions();
    EXPECT_TRUE(driver.Ran());
  }
  EXPECT_TRUE(open.doc->Persistence().modified);
  EXPECT_TRUE(settings.columnShown[Vasora::ColumnFlagOf(12)]);
  EXPECT_FALSE(settings.columnShown[Vasora::ColumnFlagOf(13)]);
  EXPECT_EQ(settings.columnShown[Vasora::kAlwaysShowNewestRow], latest);

  // Box 3 is flag 7; the summary box flag 16; the table follows at once.
  const bool notch = settings.columnShown[7];
  const bool summary = settings.columnShown[Vasora::kShowSummaryRows];
  {
    DialogDriver driver(OnDialog<Vasora::TableViewOptionsDialog>([](Vasora::TableViewOptionsDialog& dialog) {
      ::SendMessageW(dialog.ColumnBox(3).GetHandle(), BM_CLICK, 0, 0);
      ::SendMessageW(dialog.SummaryBox().GetHandle(), BM_CLICK, 0, 0);
      Press(dialog, IDOK);
    }));
    ::SendMessageW(view->GetHandle(), WM_COMMAND, MAKEWPARAM(VSTableViewEx::kOptionsButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(view->OptionsButton().GetHandle()));
    EXPECT_TRUE(driver.Ran());
  }
  EXPECT_NE(settings.columnShown[7], notch);
  EXPECT_NE(settings.columnShown[Vasora::kShowSummaryRows], summary);
  EXPECT_EQ(Table(open).SecondGridShown(), settings.columnShown[Vasora::kShowSummaryRows]);
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  EXPECT_EQ(DataColumnOf(model, 3) >= 0, settings.columnShown[7]);

  // Cancel: nothing.
  open.doc->Persistence().modified = false;
  {
    DialogDriver driver(OnDialog<Vasora::TableViewOptionsDialog>([](Vasora::TableViewOptionsDialog& dialog) {
      ::SendMessageW(dialog.ColumnBox(1).GetHandle(), BM_CLICK, 0, 0);
      Press(dialog, IDCANCEL);
    }));
    const bool first = settings.columnShown[0];
    view->CmOptions();
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(settings.columnShown[0], first);
  }
  EXPECT_FALSE(open.doc->Persistence().modified);
}

// --- the Tabulon

TEST_F(TableViewTest, AddToTabulonHandsTheSelectedRowsToTheHostsTabulon) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  ZefStandIn::TabulonSheet& tabulon = open.file_->Tabulon();
  ASSERT_TRUE(tabulon.Dump().empty());
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  Table(open).SetSelection(Vasora::kMainGrid, 2, 4);  // groups 1 and 2
  ::SendMessageW(view->GetHandle(), WM_COMMAND, MAKEWPARAM(VSTableViewEx::kTabulonButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->TabulonButton().GetHandle()));
  ASSERT_FALSE(tabulon.Dump().empty());
  // The times of groups 1 and 2 are in the sheet, not those of the groups around them.
  std::set<std::wstring> texts;
  for (const auto& cell : tabulon.Dump()) texts.insert(cell.second);
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(texts.count(CellOf(model, Vasora::kMainGrid, row, 1)), row == 2 || row == 3 ? 1u : 0u);
  }

  // Without a Tabulon the rows go nowhere, and nothing breaks.
  const std::size_t cells = tabulon.Dump().size();
  open.file_->SetTabulonAvailable(false);
  view->CmAddToTabulon();
  EXPECT_EQ(tabulon.Dump().size(), cells);
  open.file_->SetTabulonAvailable(true);
}

// --- the host's messages

TEST_F(TableViewTest, CopyPutsTheGridsTextOnTheClipboardAndNoPicture) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  Vasora::VSTableViewData& model = *open.doc->GetTableViewData();
  Table(open).SetSelection(Vasora::kMainGrid, 1, 2);
  EXPECT_EQ(LastOpened().SendHostMessage(ZEF::kMessageCopy), 1);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE block = ::GetClipboardData(CF_UNICODETEXT);
  const auto* text = static_cast<const wchar_t*>(::GlobalLock(block));
  const std::wstring copied = text ? text : L"";
  ::GlobalUnlock(block);
  ::CloseClipboard();
  // The row of group 0: its time and its first cycle.
  EXPECT_NE(copied.find(CellOf(model, Vasora::kMainGrid, 1, 1)), std::wstring::npos) << std::string(copied.begin(), copied.end());
  EXPECT_NE(copied.find(L"\t"), std::wstring::npos);
}

TEST_F(TableViewTest, PrintAndPreviewPrintTheGridsAndSelectAllSelectsEveryDataRow) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  ZefStandIn::HostPrintDocument& service = HostFixture::Host().application().PrintService();
  service.ResetJobs();
  EXPECT_EQ(LastOpened().SendHostMessage(ZEF::kMessagePrint), 1);
  ASSERT_FALSE(service.Jobs().empty());
  EXPECT_FALSE(service.Jobs().back().preview);
  EXPECT_EQ(service.Jobs().back().result, S_OK);
  const std::size_t printed = service.Jobs().size();
  EXPECT_EQ(LastOpened().SendHostMessage(ZEF::kMessagePrintOther), 1);
  ASSERT_GT(service.Jobs().size(), printed);
  EXPECT_TRUE(service.Jobs().back().preview);
  // The view's own picture printout (its document's print service) was not asked.
  EXPECT_TRUE(open.Chain().Document().PrintDocument().Jobs().empty());

  const std::uint32_t current = open.doc->CurrentGroup();
  LastOpened().SendHostMessage(ZEF::kMessageView0E);
  const TVF_Grid::CellRange& main = Selected(Table(open).MainGrid());
  EXPECT_EQ(main.firstRow.index, 1);
  EXPECT_EQ(main.endRow.index, static_cast<int>(open.doc->Detector().GroupCount()) + 1);
  const TVF_Grid::CellRange& summary = Selected(Table(open).SecondGrid());
  EXPECT_EQ(summary.firstRow.index, 1);
  EXPECT_EQ(summary.endRow.index, 5);
  EXPECT_EQ(open.doc->CurrentGroup(), current);
}

// --- export

// Waits on a thread of its own for the save dialog of this process, types the name and saves.
class SaveDialogAnswer {
 public:
  explicit SaveDialogAnswer(std::wstring name) : name_(std::move(name)) {
    thread_ = ::CreateThread(nullptr, 0, &Run, this, 0, nullptr);
  }
  ~SaveDialogAnswer() {
    ::WaitForSingleObject(thread_, 10000);
    ::CloseHandle(thread_);
  }
  bool Answered() const { return answered_; }
  std::wstring title;

 private:
  static DWORD WINAPI Run(void* self) {
    auto& answer = *static_cast<SaveDialogAnswer*>(self);
    for (int tries = 0; tries < 500 && !answer.answered_; ++tries) {
      ::Sleep(20);
      HWND dialog = ::FindWindowW(L"#32770", L"Export Vasora Table View Data");
      if (!dialog) continue;
      HWND edit = nullptr;
      ::EnumChildWindows(
          dialog,
          [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(child, name, 16);
            if (std::wstring(name) != L"Edit" || !::IsWindowVisible(child)) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&edit));
      if (!edit) continue;
      wchar_t text[128] = {};
      ::GetWindowTextW(dialog, text, 128);
      answer.title = text;
      ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.name_.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      answer.answered_ = true;
    }
    return 0;
  }
  std::wstring name_;
  HANDLE thread_;
  volatile bool answered_ = false;
};

std::string FileBytes(const std::wstring& path) {
  std::ifstream file(std::string(path.begin(), path.end()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  return folder;
}

// For this process, the current user's registry is a key of its own whose shell folders name a
// Documents folder that does not exist, so that the system cannot give one.
class NoDocumentsFolder {
 public:
  NoDocumentsFolder() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user_, nullptr);
    HKEY folders = nullptr;
    ::RegCreateKeyExW(user_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr);
    static const wchar_t kMissing[] = L"C:\\vasora-no-such-folder\\Documents";
    ::RegSetValueExW(folders, L"Personal", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMissing), sizeof kMissing);
    ::RegCloseKey(folders);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, user_);
  }
  ~NoDocumentsFolder() {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegCloseKey(user_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  }
  NoDocumentsFolder(const NoDocumentsFolder&) = delete;
  NoDocumentsFolder& operator=(const NoDocumentsFolder&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\VasoraTests\\NoDocumentsFolder";
  HKEY user_ = nullptr;
};

// With or without a Documents folder to start in, the dialog asks for the file.
TEST_F(TableViewTest, ExportThroughTheSaveDialogWritesTheTextTable) {
  TestSupport::AllowDialogs dialogs;
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  for (const bool documents : {true, false}) {
    SCOPED_TRACE(documents ? "a Documents folder" : "no Documents folder");
    const std::wstring path = TemporaryFolder() + L"vasora-table-export-dialog.txt";
    ::DeleteFileW(path.c_str());
    {
      std::unique_ptr<NoDocumentsFolder> none(documents ? nullptr : new NoDocumentsFolder);
      wchar_t folder[MAX_PATH] = {};
      ASSERT_EQ(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder)), documents);
      SaveDialogAnswer answer(path);
      ::SendMessageW(view->GetHandle(), WM_COMMAND, MAKEWPARAM(VSTableViewEx::kExportButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(view->ExportButton().GetHandle()));
    }
    const std::string bytes = FileBytes(path);
    ASSERT_FALSE(bytes.empty());
    // The text form: TABs, CR LF, one line per group and the summary's.
    EXPECT_EQ(bytes.compare(0, 5, "\tTime"), 0) << bytes.substr(0, 60);
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nAvg\t"), std::string::npos);
    ::DeleteFileW(path.c_str());
  }
}

// A host that names the export's file itself (the batch mode, which has no user to ask) gets
// the export written there and no dialog shown; a file named for another dialog's title is
// left alone, and the view's own dialog asks.
TEST_F(TableViewTest, AFileTheHostNamesForTheDialogIsExportedWithoutIt) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  ZefStandIn::HostApplication& application = HostFixture::Host().application();
  auto pressExport = [&] {
    ::SendMessageW(view->GetHandle(), WM_COMMAND, MAKEWPARAM(VSTableViewEx::kExportButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(view->ExportButton().GetHandle()));
  };
  const std::wstring named = TemporaryFolder() + L"vasora-table-export-named.csv";
  ::DeleteFileW(named.c_str());
  application.AnswerSaveFile(L"Export Vasora Table View Data", named);
  pressExport();
  EXPECT_TRUE(application.SaveFileAnswerTaken());
  EXPECT_TRUE(TestSupport::TakeStrayDialogs().empty());
  const std::string bytes = FileBytes(named);
  const std::string firstLine = bytes.substr(0, bytes.find('\n'));
  EXPECT_NE(firstLine.find(','), std::string::npos) << "the CSV form, as the file's extension picks it";
  EXPECT_EQ(firstLine.find('\t'), std::string::npos) << firstLine;
  ::DeleteFileW(named.c_str());

  TestSupport::AllowDialogs dialogs;
  const std::wstring asked = TemporaryFolder() + L"vasora-table-export-asked.txt";
  ::DeleteFileW(asked.c_str());
  application.AnswerSaveFile(L"Another dialog", named);
  {
    SaveDialogAnswer answer(asked);
    pressExport();
  }
  EXPECT_FALSE(application.SaveFileAnswerTaken());
  application.AnswerSaveFile({}, {});
  EXPECT_EQ(FileBytes(named), "");
  EXPECT_EQ(FileBytes(asked).compare(0, 5, "\tTime"), 0);
  ::DeleteFileW(asked.c_str());
}

TEST_F(TableViewTest, ExactlyCsvGoesToTheFrameworksCsvAndAnythingElseToText) {
  OpenDocument open;
  VSTableViewEx* view = Open(open);
  ASSERT_NE(view, nullptr);
  const std::wstring folder = TemporaryFolder();
  const struct {
    const wchar_t* name;
    bool csv;
  } cases[] = {{L"vasora-table.csv", true}, {L"vasora-table.CSV", false}, {L"vasora-table.txt", false},
               {L"vasora-table.csv.dat", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
    const std::wstring path = folder + c.name;
    ::DeleteFileW(path.c_str());
    view->ExportTo(MVN::String(path.c_str()));
    const std::string bytes = FileBytes(path);
    ASSERT_FALSE(bytes.empty());
    const std::string firstLine = bytes.substr(0, bytes.find('\n'));
    EXPECT_EQ(firstLine.find('\t') == std::string::npos, c.csv) << firstLine;
    EXPECT_EQ(firstLine.find(',') != std::string::npos, c.csv) << firstLine;
    ::DeleteFileW(path.c_str());
  }
}

// --- sampling

// A second sink of the host's live data that takes its time over each block, as the host's
// own work does, so that the document's once-a-second table refresh falls within the run.
class SlowSink : public TestSupport::TestOnlineSink {
 public:
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override {
    ::Sleep(kBlockMilliseconds);
    return S_OK;
  }
  static constexpr DWORD kBlockMilliseconds = 40;
};

TEST_F(TableViewTest, WhileTheHostSamplesTheNewestRowStaysInViewOnlyWithTheTogglePressed) {
  for (bool pressed : {true, false}) {
    SCOPED_TRACE(pressed ? "pressed" : "released");
    OpenDocument open(VentricularRecording(1, {}, 60.0));
    open.doc->Settings().analyzeWhileSampling = true;
    VSTableViewEx* view = Open(open, false);
    ASSERT_NE(view, nullptr);
    SizeClient(*view, 600, 300);
    Pump();
    MVN::COMPtr<SlowSink> slow(new SlowSink);
    ASSERT_EQ(open.site_->Register(slow.get()), S_OK);
    // The toggle stores flag 15 and does not mark the document changed.
    open.doc->Persistence().modified = false;
    EXPECT_EQ(view->ActionHandler()->ShowLatestToggled(8, pressed ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    EXPECT_EQ(open.doc->Settings().columnShown[Vasora::kAlwaysShowNewestRow], pressed);
    EXPECT_FALSE(open.doc->Persistence().modified);
    view->Refresh();
    EXPECT_EQ(ZefStandIn::PlayRecording(*open.site_, 1000), L"");
    Pump();
    TVF_Grid::EventGridControl& main = Table(open).MainGrid();
    ASSERT_GT(static_cast<int>(open.doc->Detector().GroupCount()), 2 * main.Pane().FullyVisibleRows());
    // Pressed, the newest row came into view; released, the table stayed at its top.
    EXPECT_EQ(main.Pane().TopRow() > 0, pressed);
    open.site_->Unregister(slow.get());
  }
}

}  // namespace
