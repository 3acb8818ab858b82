// The table renderer over a fake table: columns with titles and stored widths, the cell flag
// rules as drawn (through its drawing seam), row labels, and the row restriction of a printout.
#include <gtest/gtest.h>

#include "tableview/GridScrollBars.h"
#include "tableview/TableRenderer.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;
using TableTest::kFrameHeight;
using TableTest::kFrameWidth;
using TableTest::kRowNumberWidth;
using TVF::DrawnCell;
using TVF::TVF_Renderer;

// View column v is (50 + 3v) pixels wide.
class FakeColumns final : public MVN::SimpleUnknownImp1<ITableViewMgrInternal> {
 public:
  // The creator's own reference, given back by the Release of columns at the end of the test that
  // made the object.
  FakeColumns() { AddRef(); }
  HRESULT STDMETHODCALLTYPE MoveColumn(ULONG, int, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetColumnWidth(ULONG, int v, int* width) override {
    *width = 50 + 3 * v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColumnWidth(ULONG, int, int) override { return E_NOTIMPL; }
};

// A table with titles and units of its own.
class TitledTable final : public MVN::SimpleUnknownImp2<ITableDataManager, IColumnTitleInfo> {
 public:
  // The test keeps this object on its stack and never gives this first reference back, so paired
  // AddRef and Release calls made by others cannot bring the count to zero.
  explicit TitledTable(TableTest::FakeTable& cells) : cells_(cells) { AddRef(); }
  HRESULT STDMETHODCALLTYPE GetCellText(ULONG g, int r, int c, MVN::IMVNString** t) override {
    return cells_.GetCellText(g, r, c, t);
  }
  HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG g, int r, int c, ULONG* f) override { return cells_.GetCellFlags(g, r, c, f); }
  HRESULT STDMETHODCALLTYPE GetCount(ULONG g, ULONG* n) override { return cells_.GetCount(g, n); }
  HRESULT STDMETHODCALLTYPE GetExtraText(ULONG g, MVN::IMVNString** t) override { return cells_.GetExtraText(g, t); }
  HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG g, MVN::IMVNString** t) override { return cells_.GetTableTitle(g, t); }
  // The column here counts from 0 without the label column: 0 is the pane's first column, which is
  // view column 1 of the table.
  HRESULT STDMETHODCALLTYPE GetColumnTitle(int column, MVN::IMVNString** text) override {
    return MVN::String(column == 0 ? L"Max" : L"Min").CopyTo(text);
  }
  // An empty unit must leave no brackets behind: column 0 becomes "Max (mmHg)", while column 1
  // stays "Min".
  HRESULT STDMETHODCALLTYPE GetColumnUnits(int column, MVN::IMVNString** text) override {
    return MVN::String(column == 0 ? L"mmHg" : L"").CopyTo(text);
  }

 private:
  // Cells, flags and counts are passed on to this table, which is only referred to and has to
  // outlive the wrapper.
  TableTest::FakeTable& cells_;
};

// Puts a renderer over a fake table in a real grid and records the cells it draws. A test sets
// texts and flags in fixture.table under {row, column}, where row 0 holds the headers and column 0
// the row labels, then calls Bind and Paint and looks up the result with Drawn.
class RendererTest : public ::testing::Test {
 protected:
  explicit RendererTest(int rows = 10, int columns = 3) : fixture(rows, columns) {
    renderer = new TVF_Renderer(fixture.Grid());
    renderer->AddRef();
    renderer->CellDrawn = [this](const DrawnCell& cell) { drawn.push_back(cell); };
    // Channels 0 and 2 alone have titles, so a cell that names another channel, such as 7, finds
    // none.
    fixture.Grid().ChannelTitles = {{0, L"Pressure"}, {2, L"Flow"}};
  }
  ~RendererTest() override {
    // The pane goes back to drawing through the grid before the renderer is released, so it is not
    // left pointing at an object that may be gone.
    fixture.Pane().SetRenderer(&fixture.Grid());
    renderer->Release();
    columns->Release();
  }
  void Bind(ITableDataManager* data) {
    // The row information comes from fixture.table even when another data manager supplies the
    // cells, so a change of fixture.table->rows reaches the renderer in either case.
    renderer->Bind(columns, data, static_cast<ITableStoredRowInfo*>(fixture.table), kMainGridFlag);
    renderer->RebuildColumns();
    fixture.Pane().SetRenderer(renderer);
  }
  void Bind() { Bind(fixture.table); }
  // Paints the whole pane off screen; the cells drawn are in drawn.
  void Paint() {
    drawn.clear();
    OWL::TScreenDC screen;
    OWL::TBitmap bitmap(screen, fixture.Pane().Attr.W, fixture.Pane().Attr.H);
    OWL::TMemoryDC memory(screen);
    // A new memory DC holds a bitmap of a single pixel, so one of the pane's size is needed to
    // paint on. The DC is declared after the bitmap and therefore goes first, while the bitmap
    // selected into it still exists.
    memory.SelectObject(bitmap);
    OWL::TRect all(0, 0, fixture.Pane().Attr.W, fixture.Pane().Attr.H);
    fixture.Pane().Paint(memory, false, all);
  }
  // Row and column are the table's, counted from 1 for data. The result is null when the cell was
  // not drawn, and it points into drawn, so the next Paint makes it invalid.
  const DrawnCell* Drawn(int row, int column) const {
    for (const DrawnCell& cell : drawn)
      if (cell.cell.row.index == row && cell.cell.column.index == column) return &cell;
    return nullptr;
  }

  GridFixture fixture;
  FakeColumns* columns = new FakeColumns;
  TVF_Renderer* renderer;
  std::vector<DrawnCell> drawn;
};

TEST_F(RendererTest, BuildsTheColumnsWithTheirStoredWidthsAndHeaderTitles) {
  fixture.table->texts[{0, 1}] = L"Systolic";
  // Bit 0x10 is what turns a text in row 0 into a column title. Column 2 below has a text without
  // the bit, and its title stays empty.
  fixture.table->flags[{0, 1}] = 0x10;
  fixture.table->texts[{0, 2}] = L"not a title";  // without the header flag
  Bind();
  GridPane& pane = fixture.Pane();
  ASSERT_EQ(pane.ColumnCount(), 3);
  EXPECT_EQ(pane.Column(0)->width, 53);  // view column 1
  // Pane columns count from 0 and view columns from 1, so this is view column 3: 50 + 3 * 3 = 59.
  EXPECT_EQ(pane.Column(2)->width, 59);
  EXPECT_EQ(pane.Column(0)->title, L"Systolic");
  EXPECT_EQ(pane.Column(0)->shortTitle, L"Systolic");
  EXPECT_EQ(pane.Column(1)->title, L"");
  EXPECT_EQ(pane.RowCount(), 10);
  // The label column counts here too: three columns in the pane and column 0 make 4.
  EXPECT_EQ(renderer->DataColumnCount(), 4);
  EXPECT_EQ(renderer->RebuildColumnOrigin(), 1);
}

TEST_F(RendererTest, TitlesWithUnitsComeFromTheOptionalTitleInterface) {
  TitledTable titled(*fixture.table);
  Bind(&titled);
  EXPECT_EQ(fixture.Pane().Column(0)->title, L"Max (mmHg)");
  EXPECT_EQ(fixture.Pane().Column(1)->title, L"Min");
  // The titled table ends with this test body, before the fixture's destructor runs, so the pane
  // and the renderer have to let go of it here.
  fixture.Pane().SetRenderer(&fixture.Grid());
  renderer->Unbind();
}

TEST_F(RendererTest, ATableWithoutDataColumnsShowsOnePlaceholderColumn) {
  // The count includes the label column, so 1 leaves no data column at all.
  fixture.table->columns = 1;
  Bind();
  ASSERT_EQ(fixture.Pane().ColumnCount(), 1);
  EXPECT_EQ(fixture.Pane().Column(0)->width, TVF::kDefaultColumnWidth);
  EXPECT_EQ(fixture.Pane().Column(0)->title, L"");
  Paint();
  EXPECT_TRUE(drawn.empty()) << "the placeholder has no entry: nothing is drawn";
}

// Columns rebuilt in the grid on the display leave it laid out for all of them: the horizontal
// bar shown when they are wider than the pane (the last one too), placed under the pane with the
// columns' whole width as its range and the visible ones as its page, or hidden.
TEST(RendererColumns, RebuiltColumnsLeaveTheGridLaidOutForAllOfThem) {
  struct Case {
    const char* name;
    int columns;
    bool horizontal;
  };
  // Columns of 53, 56, 59, ... pixels in a pane about 360 wide: five fit, the sixth does not.
  for (const Case& c : {Case{"all fit", 5, false}, Case{"the last needs the bar", 6, true},
                        Case{"many", 14, true}}) {
    SCOPED_TRACE(c.name);
    // Five columns take 53 + 56 + 59 + 62 + 65 = 295 pixels; the sixth adds 68 and makes 363,
    // which no longer fits.
    GridFixture fixture(10, c.columns);
    auto* columns = new FakeColumns;
    auto* renderer = new TVF_Renderer(fixture.Grid());
    renderer->AddRef();
    renderer->Bind(columns, fixture.table, static_cast<ITableStoredRowInfo*>(fixture.table), kMainGridFlag);
    // The renderer is set before the columns are rebuilt, the other way round from the fixture's
    // Bind, so the rebuild happens in a grid already showing them and has to lay it out again
    // itself.
    fixture.Pane().SetRenderer(renderer);
    renderer->RebuildColumns();
    GridControl& grid = fixture.Grid();
    GridPane& pane = grid.Pane();
    ASSERT_EQ(pane.ColumnCount(), c.columns);
    EXPECT_EQ(grid.Options.HorzScrollShown, c.horizontal);
    EXPECT_EQ(grid.HScrollBar().IsWindowVisible(), c.horizontal);
    // The thickness of a scroll bar is a system setting, so it is asked for, and it is taken off
    // the pane only when that bar is shown.
    const int vs = grid.Options.VertScrollShown ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int hs = c.horizontal ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
    EXPECT_EQ(pane.Attr.W, kFrameWidth - kRowNumberWidth - 1 - vs);
    EXPECT_EQ(pane.Attr.H, kFrameHeight - grid.TitleHeight() - 1 - hs);
    if (c.horizontal) {
      // The rectangle arrives in screen coordinates. Its two corners are mapped as two points into
      // the grid's client area, where the expected place is given.
      OWL::TRect bar = grid.HScrollBar().GetWindowRect();
      ::MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&bar), 2);
      EXPECT_EQ(bar, OWL::TRect(kRowNumberWidth + 1, kFrameHeight - hs, kRowNumberWidth + 1 + pane.Attr.W, kFrameHeight));
      SCROLLINFO info{};
      ASSERT_TRUE(grid.HScrollBar().GetScrollInfo(info, SIF_RANGE | SIF_PAGE));
      EXPECT_EQ(info.nMin, 0);
      EXPECT_EQ(info.nMax, pane.GetTotalColumnsWidth());
      EXPECT_EQ(static_cast<int>(info.nPage), pane.GetVisibleColumnsWidth());
    }
    // Each case has its own grid, so it is taken apart here in order: the pane drops the renderer,
    // the renderer drops the table and columns, and then the references go.
    pane.SetRenderer(&grid);
    renderer->Unbind();
    renderer->Release();
    columns->Release();
  }
}

// One cell's input (flags, text, printing, selected) and what must be recorded when it is drawn.
struct FlagCase {
  const char* name;
  ULONG flags;
  const wchar_t* text;
  // Becomes the grid option NoSelectionHighlight, which is how these tests have the pane drawn as
  // for a printout.
  bool printing;
  bool selected;
  const wchar_t* shown;
  bool bold;
  COLORREF textColour;  // CLR_INVALID: not checked
  COLORREF background;
};

class RendererFlagTest : public RendererTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(RendererFlagTest, DrawsTheCellAsItsFlagsSay) {
  const FlagCase& c = GetParam();
  fixture.table->texts[{2, 1}] = c.text;
  fixture.table->flags[{2, 1}] = c.flags;
  Bind();
  // The four positions are first row, end row, first column and end column, with the ends left
  // out: this selects row 2 of column 1 alone.
  if (c.selected) fixture.Grid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  fixture.Grid().Options.NoSelectionHighlight = c.printing;
  Paint();
  const DrawnCell* cell = Drawn(2, 1);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->text, c.shown);
  EXPECT_EQ(cell->boldFont, c.bold);
  if (c.textColour != CLR_INVALID) {
    EXPECT_EQ(cell->textColour, c.textColour);
  }
  if (c.background != CLR_INVALID) {
    EXPECT_EQ(cell->backgroundColour, c.background);
  }
  EXPECT_EQ(cell->rect.left, fixture.Pane().Column(0)->left);
  // Row 1 starts at 0 in the pane, so row 2 starts one row height down.
  EXPECT_EQ(cell->rect.top, kRowHeight);
  EXPECT_EQ(cell->rect.bottom, 2 * kRowHeight - 1);  // the grid line below stays
}

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGray = RGB(128, 128, 128);

// With 0x08 the text is a channel number, and 0x02 shows that channel's title: "2" gives "Flow",
// while "-1" and "7" have no title and give nothing. 0x80 marks a placeholder, drawn gray; 0x1000
// indents by three spaces; 0x100 blanks the text; 0x4000 colours it. 0x10 makes the text bold only
// when neither 0x80 nor 0x100 is set with it.
const FlagCase flagCases[] = {
    {"PlainText", 0, L"12.5", false, false, L"12.5", false, kBlack, kWhite},
    {"NegativeChannelIsEmpty", 0x08 | 0x02, L"-1", false, false, L"", false, kBlack, CLR_INVALID},
    {"ChannelTitleShown", 0x08 | 0x02, L"2", false, false, L"Flow", false, kBlack, CLR_INVALID},
    {"ChannelWithoutShowBitIsEmpty", 0x08, L"2", false, false, L"", false, kBlack, CLR_INVALID},
    {"UnknownChannelIsEmpty", 0x08 | 0x02, L"7", false, false, L"", false, kBlack, CLR_INVALID},
    {"ChannelPlaceholderOnScreen", 0x08 | 0x80, L"0", false, false, L"<Select Channel>", false, kGray, CLR_INVALID},
    {"ChannelPlaceholderPrinted", 0x08 | 0x80, L"0", true, false, L"", false, kGray, CLR_INVALID},
    {"Indented", 0x1000, L"Mean", false, false, L"   Mean", false, kBlack, CLR_INVALID},
    {"Blanked", 0x100, L"hidden", false, false, L"", false, kBlack, CLR_INVALID},
    {"HeaderStyleIsBold", 0x10, L"Max", false, false, L"Max", true, kBlack, CLR_INVALID},
    {"HeaderStylePlaceholderIsNotBold", 0x10 | 0x80, L"Max", false, false, L"Max", false, kGray, CLR_INVALID},
    {"HeaderStyleBlankIsNotBold", 0x10 | 0x100, L"Max", false, false, L"", false, kBlack, CLR_INVALID},
    {"ColouredText", 0x4000, L"9", false, false, L"9", false, TVF::kCellColour, kWhite},
    {"ColouredSelectedIsInverted", 0x4000, L"9", false, true, L"9", false, CLR_INVALID, TVF::kCellColour},
};

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants each name once.
INSTANTIATE_TEST_SUITE_P(Renderer, RendererFlagTest, ::testing::ValuesIn(flagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, ASelectedColouredCellHasTheHighlightText) {
  fixture.table->flags[{2, 1}] = 0x4000;
  Bind();
  fixture.Grid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  Paint();
  ASSERT_TRUE(Drawn(2, 1));
  EXPECT_EQ(Drawn(2, 1)->textColour, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST_F(RendererTest, RowsBeyondTheStoredCountArePaintedEmpty) {
  Bind();
  // The count includes the header row, so data rows 1 to 3 remain: row 3 keeps its text, and row 6
  // is still drawn, but empty.
  fixture.table->rows = 4;  // the pane still shows ten rows
  Paint();
  ASSERT_TRUE(Drawn(3, 1));
  EXPECT_EQ(Drawn(3, 1)->text, L"3,1");
  ASSERT_TRUE(Drawn(6, 1));
  EXPECT_EQ(Drawn(6, 1)->text, L"");
}

TEST_F(RendererTest, PaintColumnOnlyRaisesTheWidestAndLowestValues) {
  Bind();
  OWL::TMemoryDC memory;
  // The last two arguments of PaintColumn go in and come out. From 0 they rise to what the column
  // needs; from 100000, more than it needs, they must come back unchanged.
  for (int32_t start : {0, 100000}) {
    UniformRowPosCursor rows(0, kRowHeight, {1, 1}, {4, 1});
    int32_t widest = start, lowest = start;
    EXPECT_TRUE(renderer->PaintColumn(memory, {0, 0, 50, 0, 300}, rows, {4, 1}, widest, lowest));
    if (start == 0) {
      EXPECT_GT(widest, 0);
      // The end row 4 is left out, so rows 1 to 3 are painted, and the last one ends a pixel above
      // the next row.
      EXPECT_EQ(lowest, 3 * kRowHeight - 1);
    } else {
      EXPECT_EQ(widest, start);
      EXPECT_EQ(lowest, start);
    }
  }
  // First and end row are the same, so there is nothing to paint. That is still a success, as is
  // the column index 7 below, and neither raises the widest value from 0.
  UniformRowPosCursor none(0, kRowHeight, {4, 1}, {4, 1});
  int32_t widest = 0, lowest = 0;
  EXPECT_TRUE(renderer->PaintColumn(memory, {0, 0, 50, 0, 300}, none, {4, 1}, widest, lowest));
  UniformRowPosCursor rows(0, kRowHeight, {1, 1}, {4, 1});
  EXPECT_TRUE(renderer->PaintColumn(memory, {7, 0, 50, 0, 300}, rows, {4, 1}, widest, lowest));  // no such column
  EXPECT_EQ(widest, 0);
}

TEST_F(RendererTest, RowLabelsComeFromTheLabelColumn) {
  Bind();
  // These are set after Bind and still show up, so a label is read from the table when it is asked
  // for.
  fixture.table->texts[{3, 0}] = L"Avg";
  fixture.table->flags[{3, 0}] = 0x1000;
  // An empty label stays empty in spite of the indent flag: no three spaces are put before
  // nothing.
  fixture.table->texts[{4, 0}] = L"";
  fixture.table->flags[{4, 0}] = 0x1000;
  struct Case {
    int row;
    const wchar_t* label;
  } cases[] = {{2, L"2,0"}, {3, L"   Avg"}, {4, L""}};
  for (const Case& c : cases) {
    MVN::OStringStream out;
    renderer->GetRowLabel({c.row, 1}, out);
    EXPECT_EQ(out.Str(), c.label);
    // The position counts the terminating NUL as well: "2,0" gives 4, and the empty label gives 1.
    EXPECT_EQ(static_cast<int>(out.tellp()), static_cast<int>(wcslen(c.label)) + 1);  // and its NUL
  }
}

TEST_F(RendererTest, APrintoutShowsOnlyTheSelectedRowsAndThenTheRowSourcesCount) {
  Bind();
  fixture.Grid().Selection()->Set({{3, 1}, {8, 1}, {1, 1}, {2, 1}});  // rows 3 to 7
  renderer->BeginPrint();
  EXPECT_EQ(fixture.Pane().RowCount(), 5);
  renderer->EndPrint();
  EXPECT_EQ(fixture.Pane().RowCount(), 10);
  // New rows while the printout exists are not undone by its end.
  renderer->BeginPrint();
  // 15 counts the header row, so there are 14 data rows. EndPrint has to take the count from the
  // row source again; putting back the 10 from before printing would lose the new rows.
  fixture.table->rows = 15;
  renderer->EndPrint();
  EXPECT_EQ(fixture.Pane().RowCount(), 14);
  // The selection of rows 3 to 7 is still set, but with this option the printout takes every row.
  fixture.Grid().Options.PrintAllRows = true;
  renderer->BeginPrint();
  EXPECT_EQ(fixture.Pane().RowCount(), 14);
}

TEST_F(RendererTest, APrintedPageFurtherDownDrawsItsShareOfTheSelection) {
  Bind();
  fixture.Grid().Selection()->Set({{3, 1}, {10, 1}, {1, 1}, {2, 1}});  // rows 3 to 9
  // BeginPrint is not called here: with this option on, PaintColumn itself takes its rows from the
  // selection.
  fixture.Grid().Options.NoSelectionHighlight = true;
  OWL::TMemoryDC memory;
  auto rowsDrawn = [&](int firstDataRow, int rowCount) {
    drawn.clear();
    // The cursor counts printed rows from 1, and the renderer turns them into table rows by the
    // start of the selection. Page 2 asks for printed rows 4 to 6, and with a selection from row 3
    // these are table rows 6, 7 and 8.
    UniformRowPosCursor rows(0, kRowHeight, {firstDataRow + 1, 1}, {firstDataRow + 1 + rowCount, 1});
    int32_t widest = 0, lowest = 0;
    renderer->PaintColumn(memory, {0, 0, 50, 0, 300}, rows, {firstDataRow + 1 + rowCount, 1}, widest, lowest);
    std::vector<int> indices;
    for (const DrawnCell& cell : drawn) indices.push_back(cell.cell.row.index);
    return indices;
  };
  EXPECT_EQ(rowsDrawn(0, 3), (std::vector<int>{3, 4, 5}));  // page 1
  EXPECT_EQ(rowsDrawn(3, 3), (std::vector<int>{6, 7, 8}));  // page 2
  // Printed rows 7 to 9 would be table rows 9 to 11, but the selection ends before row 10, so one
  // cell is drawn.
  EXPECT_EQ(rowsDrawn(6, 3), (std::vector<int>{9}));        // the rest
}

TEST_F(RendererTest, PrintingLeavesOutTrailingPlaceholderRowsAndPlaceholderColumns) {
  fixture.table->flags[{10, 1}] = 0x80;  // the last row is a placeholder
  fixture.table->flags[{1, 2}] = 0x80;   // the second column starts with one
  Bind();
  fixture.Grid().Options.NoSelectionHighlight = true;
  Paint();
  ASSERT_TRUE(Drawn(9, 1));
  EXPECT_EQ(Drawn(9, 1)->text, L"9,1");
  // A placeholder row at the end is still drawn, but without its text.
  ASSERT_TRUE(Drawn(10, 1));
  EXPECT_EQ(Drawn(10, 1)->text, L"");
  // A column whose first row is a placeholder is skipped as a whole, so no cell is recorded for
  // it; the column after it is drawn as usual.
  EXPECT_FALSE(Drawn(1, 2));
  EXPECT_TRUE(Drawn(1, 3));
}

TEST(RaisedEdge, LightTopLeftAndShadowBottomRight) {
  OWL::TScreenDC screen;
  OWL::TBitmap bitmap(screen, 20, 20);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  // A background colour of its own shows at the last check that the inside of the edge was left
  // alone.
  memory.FillRect(OWL::TRect(0, 0, 20, 20), OWL::TBrush(OWL::TColor(RGB(1, 2, 3))));
  // Right and bottom belong to the edge, unlike those of a Windows rectangle: the shadow is
  // expected at x = 12 and y = 9 themselves. The points read below lie away from the corners,
  // where the two colours meet.
  TVF::DrawRaisedEdge(memory, 2, 2, 12, 9);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(6, 2)), light);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(2, 6)), light);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(6, 9)), shadow);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(12, 6)), shadow);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(6, 6)), RGB(1, 2, 3));
}

}  // namespace
