// The grid control on the virtual display: the layout of its five children, the scroll bars
// shown as the rows and columns need and driven by real scroll messages, its frame in pixels,
// cell colours and values, and its events and reports.
#include <gtest/gtest.h>

#include "tableview/GridChildren.h"
#include "tableview/GridEvents.h"
#include "tableview/GridScrollBars.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;
using TableTest::kFrameHeight;
using TableTest::kFrameWidth;
using TableTest::kRowNumberWidth;

// A child's rectangle in the grid's client coordinates; empty when hidden.
OWL::TRect PlaceOf(const OWL::TWindow& grid, const OWL::TWindow& child) {
  // A hidden child answers an empty rectangle, so one comparison covers both its place and whether
  // it is shown.
  if (!child.IsWindowVisible()) return OWL::TRect();
  // A rectangle is two points in a row, so mapping two POINTs from the screen turns both corners
  // into client coordinates at once.
  OWL::TRect rect = child.GetWindowRect();
  ::MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

struct LayoutCase {
  const char* name;
  int rows, columns;
  int width, height;
  // Whether each scroll bar is expected to show. A bar takes its width or height away from the
  // pane, so the flags also decide the expected sizes.
  bool vertical, horizontal;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesTheFiveChildrenAroundThePane) {
  const LayoutCase& c = GetParam();
  GridFixture fixture(c.rows, c.columns);
  fixture.Resize(c.width, c.height);
  GridControl& grid = fixture.Grid();
  // The grid keeps one pixel at the left and top for its frame line. The row numbers start at x =
  // 1 and the pane at r + 1; in the same way the titles start at y = 1 and the pane at t + 1.
  const int w = c.width, h = c.height, r = kRowNumberWidth, t = grid.TitleHeight();
  const int vs = c.vertical ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int hs = c.horizontal ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
  EXPECT_EQ(grid.Options.VertScrollShown, c.vertical);
  EXPECT_EQ(grid.Options.HorzScrollShown, c.horizontal);
  const int pw = w - r - 1 - vs, ph = h - t - 1 - hs;
  EXPECT_EQ(PlaceOf(grid, grid.Pane()), OWL::TRect(r + 1, t + 1, r + 1 + pw, t + 1 + ph));
  EXPECT_EQ(PlaceOf(grid, grid.TitleBar()), OWL::TRect(r + 1, 1, r + 1 + pw, t + 1));
  EXPECT_EQ(PlaceOf(grid, grid.RowNumbers()), OWL::TRect(1, t + 1, 1 + r, t + 1 + ph));
  // The vertical bar starts level with the pane and ends two pixels below it, while the horizontal
  // bar is exactly as wide as the pane.
  EXPECT_EQ(PlaceOf(grid, grid.VScrollBar()), c.vertical ? OWL::TRect(w - vs, t + 1, w, t + 3 + ph) : OWL::TRect());
  EXPECT_EQ(PlaceOf(grid, grid.HScrollBar()), c.horizontal ? OWL::TRect(r + 1, h - hs, r + 1 + pw, h) : OWL::TRect());
  // The pane's attributes follow its real size.
  EXPECT_EQ(grid.Pane().Attr.W, pw);
  EXPECT_EQ(grid.Pane().Attr.H, ph);
  // The integer division leaves out a row that is cut off at the bottom, because paging and
  // scrolling limits count whole rows.
  EXPECT_EQ(grid.Pane().FullyVisibleRows(), ph / kRowHeight);
}

const LayoutCase layoutCases[] = {
    {"BothBars", 300, 12, kFrameWidth, kFrameHeight, true, true},
    {"NoBarsWhenAllFits", 5, 3, kFrameWidth, kFrameHeight, false, false},
    {"OnlyTheVerticalBar", 300, 3, kFrameWidth, kFrameHeight, true, false},
    {"OnlyTheHorizontalBar", 5, 12, kFrameWidth, kFrameHeight, false, true},
    {"ANarrowWindowNeedsTheHorizontalBar", 5, 3, 180, kFrameHeight, false, true},
};

// The case names become part of the test names, where googletest takes only letters, digits and
// underscores, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(Grid, LayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the top row at 2 the first two rows are out of sight, and without a bar the user could not
// bring them back with the mouse. The bar may go once the top row is 0 again.
TEST(GridBars, ATopRowAwayFromZeroShowsTheVerticalBarEvenWhenAllRowsFit) {
  GridFixture fixture(5, 3);
  GridControl& grid = fixture.Grid();
  ASSERT_FALSE(grid.Options.VertScrollShown);
  grid.Pane().SetTopRow(2, false);
  grid.UpdateScrollBars(true);
  EXPECT_TRUE(grid.Options.VertScrollShown);
  EXPECT_TRUE(grid.VScrollBar().IsWindowVisible());
  grid.Pane().SetTopRow(0, false);
  grid.UpdateScrollBars(true);
  EXPECT_FALSE(grid.VScrollBar().IsWindowVisible());
}

// Builds the message a scroll bar control sends to its parent: the code in the low word and the
// bar's handle in lParam. The high word, where a thumb position would be, stays 0.
void Scroll(GridControl& grid, UINT message, OWL::TWindow& bar, UINT code) {
  ::SendMessageW(grid, message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar.GetHandle()));
}

TEST(GridBars, VerticalScrollMessagesMoveTheTopRow) {
  GridFixture fixture(300, 3);
  GridControl& grid = fixture.Grid();
  const int full = grid.Pane().FullyVisibleRows();
  // The steps build on each other: each starts from the top row the one before has left. The first
  // and the last run into the ends of the range and must change nothing.
  struct Step {
    UINT code;
    int top;
  } steps[] = {{SB_LINEUP, 0},  {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 3},          {SB_PAGEUP, 2},
               {SB_TOP, 0},     {SB_BOTTOM, 300 - full}, {SB_LINEDOWN, 300 - full}};
  for (const Step& step : steps) {
    Scroll(grid, WM_VSCROLL, grid.VScrollBar(), step.code);
    EXPECT_EQ(grid.Pane().TopRow(), step.top) << "code " << step.code;
    EXPECT_EQ(grid.VScrollBar().GetPosition(), step.top);
  }
  SCROLLINFO info{};
  grid.VScrollBar().GetScrollInfo(info, SIF_ALL);
  EXPECT_EQ(info.nMin, 0);
  // The range holds row indices, so 300 rows end at 299. With a page of full rows the farthest
  // position Windows allows is 299 - full + 1, the same 300 - full that SB_BOTTOM reaches.
  EXPECT_EQ(info.nMax, 299);
  EXPECT_EQ(static_cast<int>(info.nPage), full);
}

// The message has only 16 bits for a position, and 70001 would arrive as 70001 - 65536 = 4465. The
// row therefore has to be read from the bar, which keeps 32 bits.
TEST(GridBars, AReleasedThumbBeyondSixteenBitsScrollsToTheExactRow) {
  GridFixture fixture(100000, 3);
  GridControl& grid = fixture.Grid();
  SCROLLINFO info{};
  info.fMask = SIF_POS;
  info.nPos = 70001;
  grid.VScrollBar().SetScrollInfo(info, false);
  Scroll(grid, WM_VSCROLL, grid.VScrollBar(), SB_THUMBPOSITION);
  EXPECT_EQ(grid.Pane().TopRow(), 70001);
}

TEST(GridBars, HorizontalScrollMessagesMoveWholeColumns) {
  GridFixture fixture(10, 12);  // twelve columns of 50, each 51 with its separator
  GridControl& grid = fixture.Grid();
  GridPane& pane = grid.Pane();
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_LINERIGHT);
  EXPECT_EQ(pane.FirstColumn(), 1);
  // The horizontal bar counts pixels, not columns: one column of 50 and its separator put it at
  // 51.
  EXPECT_EQ(grid.HScrollBar().GetPosition(), 51);
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_PAGELEFT);
  EXPECT_EQ(pane.FirstColumn(), 0);
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_RIGHT);
  const int last = pane.GetLastFirstColumn();
  EXPECT_EQ(pane.FirstColumn(), last);
  // At the end of the range Line Right does nothing.
  SCROLLINFO info{};
  grid.HScrollBar().GetScrollInfo(info, SIF_ALL);
  // Makes sure that the bar really stands at its end, since the next step proves nothing
  // otherwise.
  ASSERT_GE(info.nPos + static_cast<int>(info.nPage), info.nMax);
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_LINERIGHT);
  EXPECT_EQ(pane.FirstColumn(), last);
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_LEFT);
  EXPECT_EQ(pane.FirstColumn(), 0);
  // A released thumb snaps to the left edge of the column under it.
  info.fMask = SIF_POS;
  info.nPos = 120;  // inside column 2 (102..152)
  grid.HScrollBar().SetScrollInfo(info, false);
  Scroll(grid, WM_HSCROLL, grid.HScrollBar(), SB_THUMBPOSITION);
  EXPECT_EQ(pane.FirstColumn(), 2);
  // The left edge of column 2 is 2 * 51 = 102, so the bar gives up the 18 pixels by which the
  // thumb was past it.
  EXPECT_EQ(grid.HScrollBar().GetPosition(), 102);
}

TEST(GridRows, FewerRowsThanTheTopRowShowsScrollsUp) {
  GridFixture fixture(100, 3);
  GridControl& grid = fixture.Grid();
  const int full = grid.Pane().FullyVisibleRows();
  // Absolute row 101 is data index 100, one past the last of the 100 rows, so the scroll stops at
  // the last full page.
  grid.ScrollToRow({101, 1});
  ASSERT_EQ(grid.Pane().TopRow(), 100 - full);
  fixture.SetDataRows(50);
  // The old top row would leave the pane blank below the end of 50 rows, so the grid moves up
  // until the last row is at the bottom again.
  EXPECT_EQ(grid.Pane().TopRow(), 50 - full);
  EXPECT_EQ(grid.Pane().RowCount(), 50);
}

TEST(GridFrame, PaintsTheRaisedCornerAndTheFrameLines) {
  GridFixture fixture(300, 12);
  GridControl& grid = fixture.Grid();
  OWL::TScreenDC screen;
  // A new memory DC holds a single monochrome pixel, so a bitmap made to match the screen is
  // selected to get real colours. It is declared before the DC and so outlives it, as GDI does not
  // delete a bitmap that is still selected.
  OWL::TBitmap bitmap(screen, kFrameWidth, kFrameHeight);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  OWL::TRect all(0, 0, kFrameWidth, kFrameHeight);
  grid.Paint(memory, true, all);
  const int r = kRowNumberWidth, t = grid.TitleHeight();
  const int vs = ::GetSystemMetrics(SM_CXVSCROLL), hs = ::GetSystemMetrics(SM_CYHSCROLL);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = ::GetSysColor(COLOR_BTNSHADOW);
  // One point for each part of the frame, each with its expected system colour. The points are
  // derived from the system metrics where a bar is involved, because bar sizes differ between
  // machines.
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {
      {0, 50, shadow},                      // left frame line
      {200, 0, shadow},                     // top frame line
      {1, 5, light},                        // corner square: light top-left edge
      {5, 1, light},
      {r, 5, shadow},                       // ... shadow at its right and bottom
      {5, t, shadow},
      {10, 8, face},
      {kFrameWidth - vs + 5, 5, face},      // the square above the vertical bar
      {5, kFrameHeight - hs + 5, face},     // below the row numbers
      {kFrameWidth - 5, kFrameHeight - 5, face},  // between the bars
  };
  for (const Probe& p : probes) EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
}

TEST(GridCells, ColoursFollowSelectionHighlightColourAndState) {
  GridFixture fixture(10, 3);
  GridControl& grid = fixture.Grid();
  // The range ends before row 3 and column 3, so the single cell at row 2, column 2 is selected.
  grid.Selection()->Set({{2, 1}, {3, 1}, {2, 1}, {3, 1}});
  const COLORREF custom = RGB(230, 78, 28);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT), highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  // A colour the grid does not use, set before each case: if it is still there afterwards, the
  // background was left alone.
  const COLORREF untouched = RGB(9, 9, 9);
  // A cell's own colour is its text colour until the cell is selected; then it becomes the
  // background in place of the system highlight. Without the highlight the background is not set
  // at all. State 2 makes the text grey whatever else applies.
  struct Case {
    bool selected, noHighlight, coloured;
    int state;
    COLORREF background, text;
  } cases[] = {
      {false, false, false, 0, white, black},
      {true, false, false, 0, highlight, highlightText},
      {false, false, true, 0, white, custom},
      {true, false, true, 0, custom, highlightText},
      {true, true, false, 0, untouched, black},
      {true, true, true, 0, untouched, custom},
      {true, false, true, 2, custom, RGB(64, 64, 64)},
      {false, false, false, 2, white, RGB(64, 64, 64)},
  };
  OWL::TMemoryDC memory;
  for (const Case& c : cases) {
    grid.Options.NoSelectionHighlight = c.noHighlight;
    memory.SetBkColor(untouched);
    // The unselected cell lies one row below the selected one, just past the end of the range.
    CellAddress cell = c.selected ? CellAddress{{2, 1}, {2, 1}} : CellAddress{{3, 1}, {2, 1}};
    grid.SetCellColours(memory, cell, c.state, c.coloured ? &custom : nullptr);
    EXPECT_EQ(::GetBkColor(memory), c.background) << c.selected << c.noHighlight << c.coloured << c.state;
    EXPECT_EQ(::GetTextColor(memory), c.text) << c.selected << c.noHighlight << c.coloured << c.state;
  }
}

TEST(GridCells, ValuesAreTextsOrNumbersByTheirFlags) {
  GridFixture fixture(10, 3);
  GridControl& grid = fixture.Grid();
  // The fake table is keyed by absolute row and column, so {2, 1} is the cell asked for below as
  // {{2, 1}, {1, 1}}.
  fixture.table->texts[{2, 1}] = L"Max";
  fixture.table->texts[{2, 2}] = L"abc";
  fixture.table->flags[{2, 2}] = kCellUint32;
  fixture.table->texts[{3, 2}] = L"-1";
  fixture.table->flags[{3, 2}] = kCellUint32;
  std::unique_ptr<CellData> value;
  grid.GetCellData(value, {{2, 1}, {1, 1}});
  MVN::String text;
  ASSERT_TRUE(dynamic_cast<CellStringData*>(value.get()));
  value->GetText(text);
  EXPECT_EQ(text, L"Max");
  grid.GetCellData(value, {{2, 1}, {2, 1}});
  auto* number = dynamic_cast<CellUint32Data*>(value.get());
  ASSERT_TRUE(number);
  // "abc" is no number, and a cell flagged as numeric then holds 0x80000001.
  EXPECT_EQ(number->GetValue(), 0x80000001u);
  number->GetText(text);
  // The text is written from the value as a signed number: 0x80000001 is 2147483649, and less
  // 4294967296 that is -2147483647.
  EXPECT_EQ(text, L"-2147483647");
  grid.GetCellData(value, {{3, 1}, {2, 1}});
  // A negative text is accepted and wraps, so "-1" becomes the largest 32-bit value.
  EXPECT_EQ(dynamic_cast<CellUint32Data&>(*value).GetValue(), 0xFFFFFFFFu);
  // The grid asks with its data id flag and absolute indices.
  EXPECT_EQ(fixture.table->asked.back(), L"text 8 3 2");
}

TEST(GridCells, RowLabelsNumberTheRowsAndEndInANul) {
  GridFixture fixture(120, 3);
  GridControl& grid = fixture.Grid();
  struct Case {
    int row;
    const wchar_t* label;
    // Row 120 gives three digits and the NUL, so 4 units. Row 121 is past the table and writes
    // nothing, not even the NUL.
    int units;  // written, the terminating NUL included
  } cases[] = {{1, L"1", 2}, {120, L"120", 4}, {121, L"", 0}};
  for (const Case& c : cases) {
    MVN::OStringStream out;
    grid.GetRowLabel({c.row, 1}, out);
    EXPECT_EQ(static_cast<int>(out.tellp()), c.units) << c.row;
    EXPECT_EQ(out.Str(), c.label) << c.row;
  }
  // The longest label is "120", and this length leaves out the NUL that GetRowLabel writes.
  EXPECT_EQ(grid.GetMaxRowLabelLength(), 3);
}

class GridEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { observer->Watch(fixture.Grid()); }
  // The observer is reference counted and made with new, so the test gives up its reference with
  // Release and does not delete it.
  void TearDown() override { observer->Release(); }
  GridFixture fixture{100, 12};
  TableTest::RecordingObserver* observer = new TableTest::RecordingObserver;
};

TEST_F(GridEventsTest, AFirstColumnChangeIsSentOnlyWithDataColumns) {
  EventGridControl& grid = fixture.Grid();
  grid.ScrollToColumn({4, 1});
  // An event is recorded as its code followed by its values, here the absolute number of the new
  // first column.
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x8014000B 4"});
  grid.ScrollToColumn({4, 1});  // no change, no event
  EXPECT_TRUE(observer->Take().empty());
  // The count includes the row-label column, so {1, 1} leaves no data column at all.
  grid.SetColumnCount({1, 1});  // the row-label column only
  grid.ScrollToColumn({2, 1});
  EXPECT_TRUE(observer->Take().empty());
}

TEST_F(GridEventsTest, AColumnWidthChangeIsSentWithTheNewWidth) {
  EventGridControl& grid = fixture.Grid();
  grid.ColumnWidthChanged({2, 1}, 70);
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x80140007 2 70"});
  EXPECT_EQ(grid.Pane().Column(1)->width, 70);
  // Absolute column 2 is data column 1. The column after it starts at 51 + 71 = 122: the first
  // column's 50 and the second's new 70, each with a separator.
  EXPECT_EQ(grid.Pane().Column(2)->left, 51 + 71);
}

TEST_F(GridEventsTest, APressOnTheCornerSquareIsABackgroundClick) {
  EventGridControl& grid = fixture.Grid();
  grid.Selection()->Set({{2, 1}, {3, 1}, {2, 1}, {3, 1}});
  // Setting the selection may have been reported already; clearing the list here makes the last
  // check speak of the press alone.
  fixture.actions->Take();
  ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x8014000D"});
  // The ends are exclusive, so this is still the single cell at row 2, column 2: a click on the
  // corner does not clear the selection.
  EXPECT_EQ(fixture.RangeText(), "rows 2-3 cols 2-3");
  EXPECT_TRUE(fixture.actions->Take().empty());
}

TEST_F(GridEventsTest, TheShowLatestToggleReportsItsStateWithDataColumnsAndAHandler) {
  EventGridControl& grid = fixture.Grid();
  auto toggle = [&] { ::SendMessageW(grid, WM_COMMAND, MAKEWPARAM(kCmdToggleShowLatest, 0), 0); };
  toggle();
  toggle();
  // The option starts switched off, so the first command turns it on, reported as -1, and the
  // second turns it off, reported as 0.
  EXPECT_EQ(fixture.actions->Take(), (std::vector<std::string>{"latest 8 -1", "latest 8 0"}));
  grid.SetColumnCount({1, 1});
  toggle();
  // Without data columns the option still changes; only the report is left out.
  EXPECT_TRUE(grid.Options.AlwaysShowLatest);
  grid.SetColumnCount({13, 1});
  grid.Attach(fixture.table, fixture.table, nullptr, nullptr, kMainGridFlag);
  toggle();
  EXPECT_FALSE(grid.Options.AlwaysShowLatest);
  // This one check covers both silent toggles, the one without data columns and the one without a
  // handler.
  EXPECT_TRUE(fixture.actions->Take().empty());
}

TEST_F(GridEventsTest, TheGridIsItsSubjectsInterface) {
  EventGridControl& grid = fixture.Grid();
  ZEF::ISubject* subject = nullptr;
  ASSERT_EQ(grid.QueryInterface(__uuidof(ZEF::ISubject), reinterpret_cast<void**>(&subject)), S_OK);
  EXPECT_EQ(subject, static_cast<ZEF::ISubject*>(&grid));
  // QueryInterface adds a reference on success, which has to be given back here.
  subject->Release();
}

}  // namespace
