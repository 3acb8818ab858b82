// The selection of a grid as sequences of mouse and program operations: the final range,
// the anchor, and what the action handler was told.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;
using Calls = std::vector<std::string>;

CellAddress At(int row, int column) { return {{row, 1}, {column, 1}}; }  // absolute indices
// Row 0 holds the titles and column 0 the row labels, so data cells start at row 1, column 1.
CellAddress Title(int column) { return At(0, column); }
CellAddress Label(int row) { return At(row, 0); }

// In `range` the second number is exclusive: "rows 2-7" means rows 2 to 6. In `reports`, "sel 9
// [1,2,3] 1" is one span: column 1, from row 2 up to but not including 3. A wider selection has
// one span per column, and the last number counts the spans.
struct SelectionCase {
  const char* name;
  int dataRows;
  bool rowMode;
  std::function<void(GridSelection&)> operations;
  std::string range;
  Calls reports;  // everything after the operations started
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, EndsInTheRangeWithTheReports) {
  const SelectionCase& c = GetParam();
  GridFixture grid(c.dataRows, 5, c.rowMode);
  // Discards what was reported while the grid was being set up.
  grid.actions->Take();
  c.operations(*grid.Grid().Selection());
  EXPECT_EQ(grid.RangeText(), c.range);
  EXPECT_EQ(grid.actions->Take(), c.reports);
}

const SelectionCase selectionCases[] = {
    {"ControlClickAfterABlockGivesTheBoundingBox", 20, false,
     [](GridSelection& s) {
       s.Click(At(2, 1), 0);
       s.Drag(At(3, 2), 0);
       s.Release(At(3, 2), 0);
       // The block covers rows 2-3 and columns 1-2. Adding cell 6,4 selects everything between as
       // well, not two separate areas. This press and its release give one report between them.
       s.Click(At(6, 4), kModAdd);
       s.Release(At(6, 4), kModAdd);
     },
     "rows 2-7 cols 1-5",
     {"sel 9 [1,2,3] 1", "sel 8 [1,2,4][2,2,4] 2", "sel 8 [1,2,4][2,2,4] 2",
      "sel 9 [1,2,7][2,2,7][3,2,7][4,2,7] 4"}},
    {"ShiftClickWithoutAnchorSelectsTheCell", 20, false, [](GridSelection& s) { s.Click(At(5, 3), kModExtend); },
     "rows 5-6 cols 3-4", {"sel 9 [3,5,6] 1"}},
    {"ShiftClickExtendsFromTheAnchor", 20, false,
     [](GridSelection& s) {
       s.Click(At(5, 3), 0);
       s.Release(At(5, 3), 0);
       // Both corners are included: the anchor 5,3 and the cell 2,1 give rows 2 to 5 and columns 1
       // to 3. This press reports nothing, since the two expected reports belong to the first
       // click.
       s.Click(At(2, 1), kModExtend);
     },
     "rows 2-6 cols 1-4", {"sel 9 [3,5,6] 1", "click 9 5 3"}},
    {"ADragNeverShrinksBackAcrossThePressedRow", 20, false,
     [](GridSelection& s) {
       s.Click(At(5, 2), 0);
       s.Drag(At(10, 2), 0);
       // The drag to row 10 made the rows 5-11. Going up to row 3 moves only the start, so the end
       // stays at 11 instead of returning to 6.
       s.Drag(At(3, 2), 0);
       s.Release(At(3, 2), 0);
     },
     "rows 3-11 cols 2-3", {"sel 9 [2,5,6] 1", "sel 8 [2,5,11] 1", "sel 8 [2,3,11] 1", "sel 8 [2,3,11] 1"}},
    {"ATitleClickInRowModeChangesNothing", 20, true,
     [](GridSelection& s) {
       // The title press selects no column in row mode, yet the release still reports the click.
       s.Click(Title(2), 0);
       s.Release(Title(2), 0);
     },
     "none", {"click 9 0 2"}},
    {"ACellClickInRowModeSelectsTheRow", 20, true, [](GridSelection& s) { s.Click(At(4, 2), 0); },
     "rows 4-5 cols 1-6", {}},
    {"ASingleCellReportsOnPressAndClicksOnRelease", 20, false,
     [](GridSelection& s) {
       s.Click(At(4, 2), 0);
       s.Release(At(4, 2), 0);
     },
     "rows 4-5 cols 2-3", {"sel 9 [2,4,5] 1", "click 9 4 2"}},
    {"AWholeRowReportsOnRelease", 20, false,
     [](GridSelection& s) {
       // A press on a label selects several cells, so its report waits for the release. A single
       // cell is reported on the press.
       s.Click(Label(4), 0);
       s.Release(Label(4), 0);
     },
     "rows 4-5 cols 1-6", {"sel 9 [1,4,5][2,4,5][3,4,5][4,4,5][5,4,5] 5"}},
    {"ATitleClickSelectsTheColumnAndReportsTheTitle", 20, false,
     [](GridSelection& s) {
       s.Click(Title(3), 0);
       // The modifier on the release picks the reported number: 9 for a plain click, 10 for a
       // double click and 12 for kModRightOrRestart.
       s.Release(Title(3), kModDoubleClick);
     },
     "rows 1-21 cols 3-4", {"sel 9 [3,1,21] 1", "click 10 0 3"}},
    {"AOneRowTableReportsATitleClickTwice", 1, false,
     [](GridSelection& s) {
       // With one data row the whole column is a single cell, rows 1-2 of column 2, and the title
       // click arrives twice.
       s.Click(Title(2), 0);
       s.Release(Title(2), 0);
     },
     "rows 1-2 cols 2-3", {"sel 9 [2,1,2] 1", "click 9 0 2", "click 9 0 2"}},
    {"ARightButtonReleaseReportsKindFour", 20, false,
     [](GridSelection& s) {
       s.Click(At(3, 3), 0);
       s.Release(At(3, 3), kModRightOrRestart);
     },
     "rows 3-4 cols 3-4", {"sel 9 [3,3,4] 1", "click 12 3 3"}},
    {"ClearingAnEmptySelectionReportsNothing", 20, false, [](GridSelection& s) { s.Clear(); }, "none", {}},
    {"ClearingAValidSelectionReportsOneEmptySpan", 20, false,
     [](GridSelection& s) {
       s.Set({{2, 1}, {4, 1}, {1, 1}, {3, 1}});
       // Emptying a selection is reported as one span of zeros, while clearing when nothing is
       // selected reports nothing.
       s.Clear();
     },
     "none", {"sel 8 [1,2,4][2,2,4] 2", "sel 8 [0,0,0] 1"}},
    {"SetInRowModeWidensToAllColumns", 20, true,
     [](GridSelection& s) {
       s.Set({{3, 1}, {5, 1}, {2, 1}, {3, 1}});
       // Columns 2-3 and 4-5 both widen to 1-6, so the second call finds the range unchanged and
       // adds no report.
       s.Set({{3, 1}, {5, 1}, {4, 1}, {5, 1}});  // the same rows: no change
     },
     "rows 3-5 cols 1-6", {"sel 8 [1,3,5][2,3,5][3,3,5][4,3,5][5,3,5] 5"}},
    {"ADragWithoutAPressDoesNothing", 20, false, [](GridSelection& s) { s.Drag(At(4, 4), 0); }, "none", {}},
};

INSTANTIATE_TEST_SUITE_P(Grid, SelectionTest, ::testing::ValuesIn(selectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Selection, SetOfOneCellMovesTheAnchorAndShiftClickExtendsFromIt) {
  GridFixture grid(20, 5);
  GridSelection& s = *grid.Grid().Selection();
  // The anchor lands on the cell itself, 6,4. The extending click on 8,5 then gives rows 6 to 8
  // and columns 4 to 5.
  s.Set({{6, 1}, {7, 1}, {4, 1}, {5, 1}});
  EXPECT_EQ(s.Anchor().row.index, 6);
  EXPECT_EQ(s.Anchor().column.index, 4);
  s.Click(At(8, 5), kModExtend);
  EXPECT_EQ(grid.RangeText(), "rows 6-9 cols 4-6");
}

TEST(Selection, WithoutAHandlerTheSelectionStillChangesAndNothingIsReported) {
  GridFixture grid(20, 5);
  // Attaches the same table again with null in place of the handler; the fixture's recorder stays
  // alive to show that nothing reaches it.
  grid.Grid().Attach(grid.table, grid.table, nullptr, nullptr, kMainGridFlag);
  GridSelection& s = *grid.Grid().Selection();
  EXPECT_TRUE(s.Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}}));
  s.Click(At(4, 4), 0);
  s.Release(At(4, 4), 0);
  EXPECT_EQ(grid.RangeText(), "rows 4-5 cols 4-5");
  s.Clear();
  EXPECT_EQ(grid.RangeText(), "none");
  EXPECT_TRUE(grid.actions->Take().empty());
}

TEST(Selection, MouseModifiersCountOnlyTheLeftControlAndShiftKeys) {
  OwlTest::HeldKeys keys;
  // Windows reports VK_CONTROL and VK_SHIFT as down for either side's key, so code reading those
  // instead of the left-hand codes would fail the second case.
  struct Case {
    std::vector<int> held;
    unsigned flags;
  } cases[] = {{{}, 0},
               {{VK_RCONTROL, VK_RSHIFT, VK_CONTROL, VK_SHIFT}, 0},
               {{VK_LCONTROL}, kModAdd},
               {{VK_LSHIFT}, kModExtend},
               {{VK_LCONTROL, VK_LSHIFT}, kModAdd | kModExtend}};
  for (const Case& c : cases) {
    // Without this, keys held in one case would still be down in the next.
    keys.async.clear();
    for (int key : c.held) keys.async[key] = true;
    EXPECT_EQ(OWL::GetModifierFlags(), c.flags);
  }
}

}  // namespace
