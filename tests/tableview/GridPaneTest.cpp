// The cell pane: the column resize cascade and the column metrics, cell rectangles and
// vertical scrolling, and painting through the renderer into pixels.
#include <gtest/gtest.h>

#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;
using Geometry = std::vector<std::pair<int, int>>;  // {left, width} per column

// Flattens the pane's columns into plain pairs, so a whole layout can be compared with one
// EXPECT_EQ and a mismatch shows every column.
Geometry ColumnsOf(const GridPane& pane) {
  Geometry columns;
  for (int i = 0; i < pane.ColumnCount(); ++i) columns.push_back({pane.Column(i)->left, pane.Column(i)->width});
  return columns;
}

// One resize: `column` is the column whose right edge is dragged to `x`. `resizable` may be
// shorter than the column list, and the columns it leaves out keep the fixture's setting. `after`
// lists all four columns.
struct ResizeCase {
  const char* name;
  std::vector<bool> resizable;
  int column;
  int x;
  Geometry after;
};

class ColumnResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ColumnResizeTest, MovesTheRightEdgeAndLaysTheColumnsAgain) {
  const ResizeCase& c = GetParam();
  // With these lefts, an edge at x gives column 1 the width x - 51, so 130 makes it 79 wide.
  GridFixture grid(10, 4);  // four columns of 50 at 0, 51, 102, 153
  for (size_t i = 0; i < c.resizable.size(); ++i) grid.Pane().Column(static_cast<int>(i))->resizable = c.resizable[i];
  grid.Pane().ArmColumnResize();
  grid.Pane().SetColumnRight(c.column, c.x);
  EXPECT_EQ(ColumnsOf(grid.Pane()), c.after);
  const Geometry& after = c.after;
  // Holds for every case, whatever its numbers: each column starts one pixel after the previous
  // one's right edge, the pixel of the grid line, and no column gets a negative left.
  for (size_t j = 1; j < after.size(); ++j) {
    EXPECT_EQ(after[j].first, after[j - 1].first + after[j - 1].second + 1) << "column " << j;
    EXPECT_GE(after[j].first, 0);
  }
}

// A column squeezed below 5 pixels stays at 5 and pushes its left neighbour's edge. With x = 55 on
// column 2, column 1's edge goes to 50, which leaves it no room from 51, so it also becomes 5 and
// column 0's edge goes to 45. With x = 8 the same steps give 3 and then -2; column 0 can't end
// there and keeps its 50. A fixed-width column passes the whole move on: 130 - 50 = 80 becomes
// column 0's edge.
const ResizeCase resizeCases[] = {
    {"Widen", {}, 1, 130, {{0, 50}, {51, 79}, {131, 50}, {182, 50}}},
    {"NarrowWithinTheMinimum", {}, 1, 60, {{0, 50}, {51, 9}, {61, 50}, {112, 50}}},
    {"SqueezeOneNeighbour", {}, 2, 104, {{0, 50}, {51, 48}, {100, 5}, {106, 50}}},
    {"SqueezeTwoNeighbours", {}, 2, 55, {{0, 45}, {46, 5}, {52, 5}, {58, 50}}},
    {"SqueezedToTheLeftEdge", {}, 2, 8, {{0, 50}, {51, 5}, {57, 5}, {63, 50}}},
    {"ANonResizableColumnKeepsItsWidth", {true, false}, 1, 130, {{0, 80}, {81, 50}, {132, 50}, {183, 50}}},
    {"NothingResizableChangesNothing", {false, false}, 1, 130, {{0, 50}, {51, 50}, {102, 50}, {153, 50}}},
};

// Google Test builds the test names from these, so each name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pane, ColumnResizeTest, ::testing::ValuesIn(resizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pane, AResizeAgainstTheLeftEdgeRepaintsFromZeroToTheOldLastEdge) {
  GridFixture grid(10, 4);
  grid.Pane().ArmColumnResize();
  // Read before the resize, which moves the last column from left 153 to left 63. Read afterwards,
  // it would no longer cover the pixels the columns have left.
  const int oldRight = grid.Pane().Column(3)->Right();
  grid.Pane().SetColumnRight(2, 8);
  EXPECT_EQ(grid.Pane().PendingRepaintLeft(), 0);
  EXPECT_EQ(grid.Pane().PendingRepaintRight(), oldRight);  // the columns moved left: the old extent is stale
  EXPECT_LT(grid.Pane().Column(3)->Right(), oldRight);
}

TEST(Pane, VisibleColumnCountsAndTheLastFirstColumn) {
  GridFixture grid(10, 3);
  GridPane& pane = grid.Pane();
  const int w = pane.Attr.W;
  // The first checks need this room: three columns of 50, each with its grid line, take 153
  // pixels.
  ASSERT_GT(w, 200);
  EXPECT_EQ(pane.GetLastFirstColumn(), 0);  // all fit
  EXPECT_EQ(pane.GetVisibleColumnCount(), 3);

  grid.SetColumns({w + 10, 50, 50});  // a first column wider than the pane
  // Column 0 counts as visible although it is cut off. Column 2, just as wide and also shown
  // first, counts as 0 below.
  EXPECT_EQ(pane.GetVisibleColumnCount(), 1);

  grid.SetColumns({50, 50, w + 10});  // a later one, shown first
  EXPECT_EQ(pane.GetLastFirstColumn(), 2);
  pane.SetFirstColumn(2);
  EXPECT_EQ(pane.FirstColumn(), 2);
  EXPECT_EQ(pane.GetVisibleColumnCount(), 0);

  grid.SetColumns({100, 100, 100, 100, 100});  // the last page starts after the first column that overflows
  int expected = 5;
  // Counts back from the last column while whole columns still fit, each taking 100 pixels and one
  // for its grid line. A pane 450 wide holds four (404), so `expected` stops at 1; from 505 on all
  // five fit and it reaches 0.
  for (int sum = 0; expected > 0 && sum + 101 <= w;) sum += 101, --expected;
  EXPECT_EQ(pane.GetLastFirstColumn(), expected);
  pane.SetFirstColumn(4);  // lowered to the last first column
  EXPECT_EQ(pane.FirstColumn(), expected);
}

TEST(Pane, CellRectanglesIncludeThePartlyVisibleRowOnly) {
  GridFixture grid(100, 3);
  GridPane& pane = grid.Pane();
  // Rows 0 to full - 1 fit completely, so row index `full` is the one cut by the pane's bottom
  // edge.
  const int full = pane.FullyVisibleRows();
  OWL::TRect rect;
  ASSERT_TRUE(pane.GetCellRect(0, 1, rect));
  // Right and bottom are exclusive as usual for a rectangle, so the cell leaves out the grid line
  // at x 101 and the one at y kRowHeight - 1.
  EXPECT_EQ(rect, OWL::TRect(51, 0, 101, kRowHeight - 1));
  EXPECT_TRUE(pane.GetCellRect(full, 0, rect));
  EXPECT_EQ(rect.top, full * kRowHeight);
  EXPECT_FALSE(pane.GetCellRect(full + 1, 0, rect));
  EXPECT_FALSE(pane.GetCellRect(0, 3, rect));  // no such column
}

TEST(Pane, SetTopRowClampsToTheRowsAndKeepsTheLastPageFull) {
  GridFixture grid(100, 3);
  GridPane& pane = grid.Pane();
  const int full = pane.FullyVisibleRows();
  // With keepFull, row 95 of 100 would leave blank space below, so the top row drops back to 100 -
  // full. Row 40 has a full page beneath it and stays.
  struct Case {
    int row;
    bool keepFull;
    int top;
  } cases[] = {{100, false, 100}, {150, false, 99}, {-3, false, 0}, {95, true, 100 - full}, {40, true, 40}};
  // The cases share one pane, so each starts from the top row the previous one left.
  for (const Case& c : cases) {
    pane.SetTopRow(c.row, c.keepFull);
    EXPECT_EQ(pane.TopRow(), c.top) << c.row;
    EXPECT_EQ(pane.VerticalOrigin(), c.top * kRowHeight);
  }
  GridFixture empty(100, 0);
  empty.Pane().SetTopRow(10, false);  // no columns: nothing moves
  EXPECT_EQ(empty.Pane().TopRow(), 0);
}

// Paints the pane into a memory context the size of the pane, pre-filled with a colour.
struct PanePicture {
  explicit PanePicture(GridPane& pane) : bitmap(screen, pane.Attr.W, pane.Attr.H) {
    // A new memory context holds a one-pixel monochrome bitmap, so nothing useful could be painted
    // before this one is selected.
    memory.SelectObject(bitmap);
    memory.FillRect(OWL::TRect(0, 0, pane.Attr.W, pane.Attr.H), OWL::TBrush(OWL::TColor(kUnpainted)));
    OWL::TRect all(0, 0, pane.Attr.W, pane.Attr.H);
    pane.Paint(memory, false, all);
  }
  // The bitmap has the pane's size and starts at its origin, so x and y are the pane's client
  // coordinates.
  COLORREF At(int x, int y) const { return memory.GetPixel(x, y); }
  static constexpr COLORREF kUnpainted = RGB(1, 2, 3);
  // The order of these members matters. `screen` must exist when `bitmap` is made from it, and
  // destruction runs backwards, so the memory context goes before the bitmap selected into it.
  OWL::TScreenDC screen;
  OWL::TBitmap bitmap;
  OWL::TMemoryDC memory;
};

TEST(Pane, APaneWithoutColumnsIsNotPaintedAndTheRendererNotCalled) {
  GridFixture grid(10, 0);
  TableTest::RecordingRenderer renderer;
  grid.Pane().SetRenderer(&renderer);
  PanePicture picture(grid.Pane());
  EXPECT_EQ(picture.At(10, 10), PanePicture::kUnpainted);
  EXPECT_TRUE(renderer.calls.empty());
}

TEST(Pane, PaintsGridLinesAndAsksTheRendererColumnByColumnAndCellByCell) {
  GridFixture grid(2, 2);
  TableTest::RecordingRenderer renderer;
  grid.Pane().SetRenderer(&renderer);
  // The four values are first row, end row, first column and end column, with the ends excluded.
  // This selects just cell 2,2, the one the renderer is told is selected.
  grid.Grid().Selection()->Set({{2, 1}, {3, 1}, {2, 1}, {3, 1}});
  PanePicture picture(grid.Pane());
  const COLORREF line = ::GetSysColor(COLOR_3DLIGHT);
  EXPECT_EQ(picture.At(50, 5), line);                // column 0's right edge: left + width
  EXPECT_EQ(picture.At(101, 40), line);              // column 1's, also below the rows
  EXPECT_EQ(picture.At(10, kRowHeight - 1), line);   // row 0's bottom
  EXPECT_EQ(picture.At(10, 2 * kRowHeight - 1), line);
  EXPECT_EQ(picture.At(10, 5), RGB(255, 255, 255));  // the cell itself: white
  EXPECT_EQ(picture.At(200, 5), RGB(255, 255, 255)); // right of the columns
  // The order is part of the contract: a column is announced, painted and then gone through cell
  // by cell before the next begins. "column" and "cell" use absolute indices starting at 1,
  // "paint" counts columns from 0, and end 3 is one past the last of the two data rows.
  const std::vector<std::string> expected = {"begin",
                                             "column 1 from row 1",
                                             "paint 0 x 0-50 end 3",
                                             "cell 1,1",
                                             "cell 2,1",
                                             "column 2 from row 1",
                                             "paint 1 x 51-101 end 3",
                                             "cell 1,2",
                                             "cell 2,2 selected",
                                             "end"};
  EXPECT_EQ(renderer.calls, expected);
}

TEST(Pane, ASmallScrollMovesThePaintedPixelsAndRepaintsOnlyTheUncoveredBand) {
  GridFixture grid(100, 3);
  TableTest::RecordingRenderer renderer;
  // Each row gets its own colour, so a pixel tells which row was drawn there.
  renderer.fillCells = true;
  GridPane& pane = grid.Pane();
  pane.SetRenderer(&renderer);
  pane.Invalidate(true);
  // Paints at once, so the window holds real pixels for the scroll to move.
  pane.UpdateWindow();
  auto pixel = [&](int y) {
    OWL::TClientDC dc(pane);
    return static_cast<COLORREF>(dc.GetPixel(10, y));
  };
  // y 20 lies in the second data row, absolute row 2. After scrolling by one row the same colour
  // must show at y 4.
  ASSERT_EQ(pixel(20), TableTest::RecordingRenderer::RowColour(2));
  // From here on, a recorded call can only come from the scroll.
  renderer.calls.clear();
  pane.SetTopRow(1, true);
  EXPECT_TRUE(renderer.calls.empty()) << "moved, not painted";
  EXPECT_EQ(pixel(4), TableTest::RecordingRenderer::RowColour(2));
  RECT update;
  // The uncovered band is still waiting to be painted, which is why the renderer has no calls yet.
  // It reaches the pane's bottom and is at most one row high.
  ASSERT_TRUE(::GetUpdateRect(pane, &update, FALSE));
  EXPECT_EQ(update.bottom, pane.Attr.H);
  EXPECT_GE(update.top, pane.Attr.H - kRowHeight);
}

}  // namespace
