// The row-number pane: labels and selected rows in pixels, whole rows selected by real mouse
// messages, a longer label widening the column, and auto-scroll while a drag goes on.
#include <gtest/gtest.h>

#include "tableview/GridChildren.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;

// The x of 5 is fixed, since a press in this pane is told apart by its row alone.
void Send(OWL::TWindow& window, UINT message, int y) {
  ::SendMessageW(window, message, 0, MAKELPARAM(5, y));
}

// Paints the pane into a bitmap of its own size and reads single pixels, so the result does not
// depend on what is visible on the screen. The edges tell the states apart: an unselected cell is
// light at the left and top and dark at the right, a selected one is dark at its left edge too.
TEST(RowNumbers, SelectedRowsAreShadowedWithWhiteTextAndOthersRaised) {
  GridFixture fixture(20, 3);
  GridControl& grid = fixture.Grid();
  // The order is first row, end row, first column, end column, with exclusive ends: rows 2 to 3 is
  // row 2 alone, columns 1 to 4 are all three.
  grid.Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {4, 1}});  // the second data row
  RowNumbersPane& numbers = grid.RowNumbers();
  OWL::TScreenDC screen;
  OWL::TBitmap bitmap(screen, numbers.Attr.W, numbers.Attr.H);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  OWL::TRect all(0, 0, numbers.Attr.W, numbers.Attr.H);
  numbers.Paint(memory, false, all);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(2, kRowHeight + 2)), shadow);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(0, kRowHeight + 8)), shadow);  // no raised edge
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(0, 8)), light);                 // row 1: raised
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(5, 0)), light);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(numbers.Attr.W - 1, 8)), shadow);
  // The label "2" is drawn in white somewhere in its cell.
  bool white = false;
  // The search leaves out the cell's outermost pixels, where a highlight edge, often white itself,
  // could be taken for the label.
  for (int x = 1; x < numbers.Attr.W - 1 && !white; ++x)
    for (int y = kRowHeight + 1; y < 2 * kRowHeight - 1 && !white; ++y)
      white = static_cast<COLORREF>(memory.GetPixel(x, y)) == RGB(255, 255, 255);
  EXPECT_TRUE(white);
}

// A single press and a double click both select the whole row, with the exclusive column end 4 for
// three columns. A press in the pane's empty part, at 5 x kRowHeight + 1 with five rows, clears
// the selection.
TEST(RowNumbers, PressesSelectWholeRowsAndBelowTheRowsClear) {
  OwlTest::HeldKeys keys;
  GridFixture fixture(5, 3);
  GridControl& grid = fixture.Grid();
  RowNumbersPane& numbers = grid.RowNumbers();
  fixture.actions->Take();
  Send(numbers, WM_LBUTTONDOWN, 2 * kRowHeight + 3);
  Send(numbers, WM_LBUTTONUP, 2 * kRowHeight + 3);
  EXPECT_EQ(fixture.RangeText(), "rows 3-4 cols 1-4");
  EXPECT_EQ(fixture.actions->Take(), std::vector<std::string>{"sel 9 [1,3,4][2,3,4][3,3,4] 3"});
  Send(numbers, WM_LBUTTONDBLCLK, 4 * kRowHeight + 3);
  EXPECT_EQ(fixture.RangeText(), "rows 5-6 cols 1-4");
  Send(numbers, WM_LBUTTONDOWN, 5 * kRowHeight + 1);  // below the five rows
  EXPECT_EQ(fixture.RangeText(), "none");
  keys.async[VK_LSHIFT] = true;  // Shift extends from the anchor
  Send(numbers, WM_LBUTTONDOWN, 0 * kRowHeight + 3);
  Send(numbers, WM_LBUTTONUP, 0 * kRowHeight + 3);
  keys.async.clear();
  // A plain press sets a new anchor at row 2, so the Shift press on row 4 gives rows 2 to 4
  // whatever the Shift press before it selected.
  Send(numbers, WM_LBUTTONDOWN, 1 * kRowHeight + 3);
  keys.async[VK_LSHIFT] = true;
  Send(numbers, WM_LBUTTONDOWN, 3 * kRowHeight + 3);
  EXPECT_EQ(fixture.RangeText(), "rows 2-5 cols 1-4");
}

// The width is first measured without labels from the renderer. Painting then meets the long label
// and widens the column, and the next resize works the width out afresh.
TEST(RowNumbers, ALabelWiderThanTheColumnWidensIt) {
  GridFixture fixture(5, 3);
  GridControl& grid = fixture.Grid();
  fixture.Grid().Options.RowLabelsFromRenderer = false;
  const int before = grid.RowNumberWidth();
  fixture.SetDataRows(5);
  // A renderer that gives one very long label.
  struct LongLabels final : TableTest::RecordingRenderer {
    void GetRowLabel(const GridPosition&, MVN::OStringStream& out) override { out << L"a rather long row label" << L'\0'; }
  } labels;
  grid.Options.RowLabelsFromRenderer = true;
  grid.Pane().SetRenderer(&labels);
  OWL::TScreenDC screen;
  OWL::TBitmap bitmap(screen, 200, 100);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  OWL::TRect all(0, 0, 40, 20);
  grid.RowNumbers().Paint(memory, false, all);
  EXPECT_GT(grid.RowNumberWidth(), before);
  // One pixel less is enough to make it a real change of size.
  fixture.Resize(TableTest::kFrameWidth - 1, TableTest::kFrameHeight);  // the next resize takes it back
  EXPECT_EQ(grid.RowNumberWidth(), before);
  // The renderer with the long label is a local object that ends before the fixture does, so the
  // pane must be given the grid back while both still exist.
  grid.Pane().SetRenderer(&grid);
}

// Each move below the last fully visible row brings one step, which comes later from a tick. The
// test therefore pumps messages until the top row has moved, for at most 2000 ms a step, before it
// sends the next move.
TEST(RowNumbers, ADragPastTheLastVisibleRowScrollsOneRowPerTick) {
  OwlTest::HeldKeys keys;
  GridFixture fixture(100, 3);
  GridControl& grid = fixture.Grid();
  RowNumbersPane& numbers = grid.RowNumbers();
  const int full = grid.Pane().FullyVisibleRows();
  Send(numbers, WM_LBUTTONDOWN, 3);
  keys.async[VK_LBUTTON] = true;
  for (int step = 1; step <= 3; ++step) {
    Send(numbers, WM_MOUSEMOVE, full * kRowHeight + 2);
    ASSERT_TRUE(OwlTest::PumpUntil([&] { return grid.Pane().TopRow() == step; }, 2000)) << "step " << step;
  }
  OwlTest::PumpFor(100);  // without moves no more steps
  EXPECT_EQ(grid.Pane().TopRow(), 3);
  keys.async.clear();
  Send(numbers, WM_LBUTTONUP, full * kRowHeight + 2);
  // Only the start is compared, because the end depends on how many rows fit the window.
  EXPECT_EQ(fixture.RangeText().substr(0, 7), "rows 1-");
}

}  // namespace
