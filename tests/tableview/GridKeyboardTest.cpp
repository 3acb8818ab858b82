// Keys through the grid's key pre-translation: the new range and where the grid scrolled,
// and the clearing of cells through the action handler.
#include <gtest/gtest.h>

#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;

// With row and column 0 taken by titles and labels, data rows run from 1 to 100 and columns from 1
// to 12 in absolute numbers; the exclusive ends are 101 and 13.
constexpr int kRows = 100;
constexpr int kColumns = 12;

struct KeyCase {
  const char* name;
  UINT key;
  bool shift;
  bool rowMode;
  CellRange start;  // absolute; unset for none
  int startTop;     // data index of the top row
  int startFirstColumn;
  // As RangeText prints it, in absolute numbers with exclusive ends: "rows 5-6" is row 5 alone.
  std::string range;
  // Data index of the top row expected after the key, one less than the row's absolute number.
  int top;
  int firstColumn;
};

// A range of one cell. Each end is given as an absolute index with the number of leading title or
// label lines, here 1, and the second of each pair is exclusive.
CellRange Cell(int row, int column) { return {{row, 1}, {row + 1, 1}, {column, 1}, {column + 1, 1}}; }
const CellRange kNone{};

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, MovesTheRangeAndScrolls) {
  const KeyCase& c = GetParam();
  GridFixture grid(kRows, kColumns, c.rowMode);
  // Many expected top rows are worked out from this height: the last full page starts at 100 - 16
  // = 84, and a page up from 40 lands on 24. A different font or frame size would make them all
  // wrong, so the test stops here first.
  ASSERT_EQ(grid.Pane().FullyVisibleRows(), 16) << "the cases assume 16 fully visible rows";
  OwlTest::HeldKeys keys;
  if (c.shift) keys.state[VK_SHIFT] = true;
  // The start positions are data indices, and adding 1 makes them absolute. Scrolling comes before
  // the selection so that every case starts from a known view.
  grid.Grid().ScrollToRow({c.startTop + 1, 1});
  grid.Grid().ScrollToColumn({c.startFirstColumn + 1, 1});
  if (c.start.IsValid()) grid.Grid().Selection()->Set(c.start);
  EXPECT_TRUE(grid.Key(c.key));
  EXPECT_EQ(grid.RangeText(), c.range);
  EXPECT_EQ(grid.Pane().TopRow(), c.top);
  EXPECT_EQ(grid.Pane().FirstColumn(), c.firstColumn);
}

// Without Shift the Home, End and page keys scroll and leave the range alone; with Shift they
// stretch it. The arrows move it and scroll just far enough to show the new cell: row 17 is data
// index 16, below a page showing 0 to 15, so the top becomes 1. Moving right to column 8 needs
// first column 6. Results are held to the table, so a page up from 3 stops at 0.
const KeyCase keyCases[] = {
    {"HomeOnlyScrolls", VK_HOME, false, false, Cell(30, 3), 25, 0, "rows 30-31 cols 3-4", 0, 0},
    {"ShiftHomeStretchesToTheFirstRow", VK_HOME, true, false, Cell(30, 3), 25, 0, "rows 1-31 cols 3-4", 0, 0},
    {"HomeWithoutRangeScrolls", VK_HOME, false, false, kNone, 25, 0, "none", 0, 0},
    {"EndShowsTheLastFullPage", VK_END, false, false, Cell(30, 3), 0, 0, "rows 30-31 cols 3-4", 84, 0},
    {"ShiftEndStretchesToTheRowCount", VK_END, true, false, Cell(30, 3), 0, 0, "rows 30-101 cols 3-4", 84, 0},
    {"PageUpStopsAtTheFirstDataRow", VK_PRIOR, false, false, Cell(10, 2), 3, 0, "rows 10-11 cols 2-3", 0, 0},
    {"ShiftPageUpIncludesTheFirstRow", VK_PRIOR, true, false, Cell(10, 2), 3, 0, "rows 1-11 cols 2-3", 0, 0},
    {"PageUpMovesAPage", VK_PRIOR, false, false, kNone, 40, 0, "none", 24, 0},
    {"PageDownMovesAPage", VK_NEXT, false, false, kNone, 0, 0, "none", 16, 0},
    {"ShiftPageDownStopsAtTheLastRow", VK_NEXT, true, false, Cell(95, 2), 84, 0, "rows 95-101 cols 2-3", 84, 0},
    {"LeftAtTheFirstDataColumnStays", VK_LEFT, false, false, Cell(5, 1), 0, 0, "rows 5-6 cols 1-2", 0, 0},
    {"LeftMovesOneColumn", VK_LEFT, false, false, Cell(5, 3), 0, 0, "rows 5-6 cols 2-3", 0, 0},
    {"LeftScrollsToAHiddenColumn", VK_LEFT, false, false, Cell(5, 4), 0, 3, "rows 5-6 cols 3-4", 0, 2},
    {"LeftWithoutRangeScrollsAColumn", VK_LEFT, false, false, kNone, 0, 2, "none", 0, 1},
    {"ShiftLeftIncludesTheColumnBefore", VK_LEFT, true, false, Cell(5, 3), 0, 0, "rows 5-6 cols 2-4", 0, 0},
    {"RightAtTheLastColumnStays", VK_RIGHT, false, false, Cell(5, 12), 0, 6, "rows 5-6 cols 12-13", 0, 6},
    {"RightMovesOneColumn", VK_RIGHT, false, false, Cell(5, 3), 0, 0, "rows 5-6 cols 4-5", 0, 0},
    {"RightScrollsToAHiddenColumn", VK_RIGHT, false, false, Cell(5, 7), 0, 0, "rows 5-6 cols 8-9", 0, 6},
    {"ShiftRightIncludesTheNextColumn", VK_RIGHT, true, false, Cell(5, 3), 0, 0, "rows 5-6 cols 3-5", 0, 0},
    {"RightWithoutRangeScrollsAColumn", VK_RIGHT, false, false, kNone, 0, 0, "none", 0, 1},
    {"TabMovesRight", VK_TAB, false, false, Cell(5, 3), 0, 0, "rows 5-6 cols 4-5", 0, 0},
    {"UpAtTheFirstRowStays", VK_UP, false, false, Cell(1, 3), 0, 0, "rows 1-2 cols 3-4", 0, 0},
    {"UpScrollsToAHiddenRow", VK_UP, false, false, Cell(11, 3), 10, 0, "rows 10-11 cols 3-4", 9, 0},
    {"ShiftUpIncludesTheRowAbove", VK_UP, true, false, Cell(5, 3), 0, 0, "rows 4-6 cols 3-4", 0, 0},
    {"UpInRowModeMovesTheRow", VK_UP, false, true, Cell(5, 3), 0, 0, "rows 4-5 cols 1-13", 0, 0},
    {"DownMovesOneRow", VK_DOWN, false, false, Cell(5, 3), 0, 0, "rows 6-7 cols 3-4", 0, 0},
    {"DownBelowThePageScrollsItToTheBottom", VK_DOWN, false, false, Cell(16, 3), 0, 0, "rows 17-18 cols 3-4", 1, 0},
    {"DownAtTheLastRowStays", VK_DOWN, false, false, Cell(100, 3), 84, 0, "rows 100-101 cols 3-4", 84, 0},
    {"ShiftDownIncludesTheRowBelow", VK_DOWN, true, false, Cell(5, 3), 0, 0, "rows 5-7 cols 3-4", 0, 0},
    {"ReturnMovesDown", VK_RETURN, false, false, Cell(5, 3), 0, 0, "rows 6-7 cols 3-4", 0, 0},
    {"DownWithoutRangeScrollsARow", VK_DOWN, false, false, kNone, 0, 0, "none", 1, 0},
    {"EscapeClears", VK_ESCAPE, false, false, Cell(5, 3), 0, 0, "none", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Grid, KeyTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keys, TabOnACellFlaggedToMoveDownMovesDown) {
  GridFixture grid(kRows, kColumns);
  // The flag belongs to the cell the move starts from, so it is set on row 5, column 3.
  grid.table->flags[{5, 3}] = kCellTabMovesDown;
  grid.Grid().Selection()->Set(Cell(5, 3));
  EXPECT_TRUE(grid.Key(VK_TAB));
  EXPECT_EQ(grid.RangeText(), "rows 6-7 cols 3-4");
}

// An empty grid still reports these keys as handled, so they do not go on to the parent's dialog
// navigation and move the focus away.
TEST(Keys, WithoutRowsOrColumnsTheMovingKeysAreSwallowed) {
  GridFixture grid(0, 0);
  for (UINT key : {VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_TAB, VK_RETURN})
    EXPECT_TRUE(grid.Key(key)) << key;
  EXPECT_EQ(grid.RangeText(), "none");
}

TEST(Keys, OtherKeysAreNotTheGridsAndMoveNothing) {
  GridFixture grid(kRows, kColumns);
  grid.table->flags[{5, 3}] = 0x2;  // editable in place: there is no editor yet
  grid.Grid().Selection()->Set(Cell(5, 3));
  EXPECT_FALSE(grid.Grid().OnKeyDown('A', 1, 0));
  EXPECT_FALSE(grid.Grid().OnKeyUp(VK_DOWN));
  // The result is not checked because it depends on the parent's dialog navigation; what matters
  // is that the range stays.
  grid.Key('A');  // left to the dialog navigation of the parent
  EXPECT_EQ(grid.RangeText(), "rows 5-6 cols 3-4");
}

struct ClearCase {
  const char* name;
  CellRange range;
  // What the fake handler returns for each cell action. S_OK means it has cleared the cell; after
  // S_FALSE the grid stores an empty text itself.
  HRESULT answer;
  std::vector<std::string> reports;
};

class ClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearTest, DeleteClearsEveryCellOfTheRangeInRowOrder) {
  const ClearCase& c = GetParam();
  GridFixture grid(kRows, kColumns);
  grid.Grid().Selection()->Set(c.range);
  grid.actions->cellActionAnswer = c.answer;
  // Drops what setting the selection reported, so that the list holds the clearing alone.
  grid.actions->Take();
  EXPECT_TRUE(grid.Key(VK_DELETE));
  EXPECT_EQ(grid.actions->Take(), c.reports);
}

// The first number of an action marks the cell's place in the run: 10 for the first, 8 for those
// between, 12 for the last and 1 for a cell on its own. Cells go row by row, and with S_FALSE each
// edit follows its own action before the next cell is asked.
const ClearCase clearCases[] = {
    {"ThreeByTwoWithEdgeFlags", {{2, 1}, {5, 1}, {2, 1}, {4, 1}}, S_OK,
     {"action 10 1 2 2 0", "action 8 1 2 3 0", "action 8 1 3 2 0", "action 8 1 3 3 0", "action 8 1 4 2 0",
      "action 12 1 4 3 0"}},
    {"OneCell", Cell(7, 4), S_OK, {"action 1 1 7 4 0"}},
    {"UnhandledClearsStoreAnEmptyText", {{2, 1}, {3, 1}, {2, 1}, {4, 1}}, S_FALSE,
     {"action 10 1 2 2 0", "edit 8 2 2 ''", "action 12 1 2 3 0", "edit 8 2 3 ''"}},
};

INSTANTIATE_TEST_SUITE_P(Grid, ClearTest, ::testing::ValuesIn(clearCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keys, BackspaceClearsLikeDeleteAndNothingWithoutARange) {
  GridFixture grid(kRows, kColumns);
  EXPECT_TRUE(grid.Key(VK_BACK));
  // With nothing selected the key is still taken, but no cell is reported.
  EXPECT_TRUE(grid.actions->Take().empty());
  grid.Grid().Selection()->Set(Cell(3, 3));
  // The selection made just before may have left reports, which would otherwise mix with those of
  // the key.
  grid.actions->Take();
  EXPECT_TRUE(grid.Key(VK_BACK));
  EXPECT_EQ(grid.actions->Take(), std::vector<std::string>{"action 1 1 3 3 0"});
}

}  // namespace
