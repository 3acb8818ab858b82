// Positions, ranges, row cursors and cell values of the grids.
#include <gtest/gtest.h>

#include "tableview/CellData.h"
#include "tableview/GridTypes.h"
#include "tableview/RowCursor.h"

namespace {

using namespace TVF_Grid;

// A position is {index, origin}, and -1 in either member makes it unset: {-1, 1} equals {3, -1}
// although neither member agrees.
TEST(GridPosition, EqualityComparesIndicesOfSetPositionsOnly) {
  struct Case {
    GridPosition a, b;
    bool equal;
  } cases[] = {
      {{-1, -1}, {-1, -1}, true},  // both unset
      {{-1, 1}, {3, -1}, true},    // unset in different ways
      {{-1, -1}, {0, 1}, false},
      {{3, 1}, {3, 0}, true},  // origins are not compared
      {{3, 1}, {4, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.index << "/" << c.a.origin << " vs " << c.b.index;
}

// A range lists first row, end row, first column and end column, and the ends are exclusive: rows
// 2 to 3 with columns 1 to 2 are one cell.
TEST(CellRange, ValiditySingleCellAndContainment) {
  CellRange unset;
  EXPECT_FALSE(unset.IsValid());
  // The columns span two cells, but the rows start and end at 2, which alone makes the range
  // invalid.
  CellRange empty{{2, 1}, {2, 1}, {1, 1}, {3, 1}};
  EXPECT_FALSE(empty.IsValid());
  CellRange one{{2, 1}, {3, 1}, {1, 1}, {2, 1}};
  EXPECT_TRUE(one.IsSingleCell());
  CellRange block{{2, 1}, {4, 1}, {1, 1}, {3, 1}};
  EXPECT_TRUE(block.IsValid());
  EXPECT_FALSE(block.IsSingleCell());
  // MakeCellAddress takes zero-based numbers and gives positions of origin 1, so each index is one
  // higher.
  EXPECT_TRUE(block.Contains(MakeCellAddress(2, 1)));   // absolute row 3, column 2
  EXPECT_FALSE(block.Contains(MakeCellAddress(3, 0)));  // row 4 is the end
  // Even the cell at the range's own first corner is outside when the range has no rows.
  EXPECT_FALSE(empty.Contains({{2, 1}, {1, 1}}));
}

TEST(CellRange, IncludingCellsGivesTheBoundingBox) {
  CellRange range;
  // On an unset range the first cell becomes the whole range: row 5, column 3.
  range.Include(MakeCellAddress(4, 2));
  EXPECT_TRUE(range.IsSingleCell());
  EXPECT_EQ(range.firstRow.index, 5);
  // Row 2, column 6 moves the first row up and the end column out, while the end row 6 and first
  // column 3 stay from the earlier cell.
  range.Include(MakeCellAddress(1, 5));
  EXPECT_EQ(range, (CellRange{{2, 1}, {6, 1}, {3, 1}, {7, 1}}));
  range.Include(MakeCellAddress(2, 3));  // inside: nothing changes
  EXPECT_EQ(range, (CellRange{{2, 1}, {6, 1}, {3, 1}, {7, 1}}));
}

TEST(RowCursor, UniformBandsFollowTheTopRow) {
  // Rows 5 to 7 (absolute, origin 1) on a pane scrolled to top row 3 with 18-pixel rows.
  const int rowHeight = 18, topRow = 3;
  GridPosition first{5, 1}, end{8, 1};
  // The first band starts at (5 - 1 - 3) x 18 = 18, as zero-based row 4 lies one row below the top
  // row; row 8 is the exclusive end.
  UniformRowPosCursor cursor((first.index - first.origin - topRow) * rowHeight, rowHeight, first, end);
  std::vector<std::pair<int, int>> bands;
  std::vector<int> rows;
  // The cursor already stands on the first row when built, so each row is read before Next moves
  // on.
  for (; cursor.HasRow(); cursor.Next()) {
    bands.push_back({cursor.top, cursor.bottom});
    rows.push_back(cursor.row.index);
  }
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{18, 36}, {36, 54}, {54, 72}}));
  EXPECT_EQ(rows, (std::vector<int>{5, 6, 7}));
}

// Skip returns the distance moved in pixels, not the new top: from row 4 at 48, Skip(-1) returns
// -16 and leaves the top at 32.
TEST(RowCursor, SkipMovesWholeRowsBothWays) {
  UniformRowPosCursor cursor(0, 16, {1, 1}, {10, 1});
  EXPECT_EQ(cursor.Skip(0), 0);
  EXPECT_EQ(cursor.top, 0);
  EXPECT_EQ(cursor.Skip(3), 48);
  EXPECT_EQ(cursor.row.index, 4);
  EXPECT_EQ(cursor.Skip(-1), -16);
  EXPECT_EQ(cursor.row.index, 3);
  EXPECT_EQ(cursor.top, 32);
  EXPECT_EQ(cursor.bottom, 48);
}

// The cell shows its 32 bits as a signed number, so 4294967295 reads "-1"; casting the parsed
// value back to unsigned restores the same bits.
TEST(CellData, NumbersRoundTripThroughTheirSignedText) {
  struct Case {
    uint32_t value;
    const wchar_t* text;
  } cases[] = {{0, L"0"}, {42, L"42"}, {4294967295u, L"-1"}, {0x80000000u, L"-2147483648"}, {0x7FFFFFFFu, L"2147483647"}};
  for (const Case& c : cases) {
    TVF_CellUint32Data cell;
    cell.SetValue(c.value);
    MVN::String text;
    cell.GetText(text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(static_cast<uint32_t>(ParseInt(text)), c.value) << c.value;
    EXPECT_EQ(cell.GetValue(), c.value);
  }
}

// Leading blanks and a sign are accepted and text after the digits is ignored; without a digit the
// answer is kNoNumber, and too large a number stops at 2147483647.
TEST(CellData, ParseIntReadsTheLeadingNumberOrAnswersNoNumber) {
  struct Case {
    const wchar_t* text;
    int32_t value;
  } cases[] = {{L"  17 mmHg", 17}, {L"-5", -5}, {L"+8", 8}, {L"abc", kNoNumber}, {L"", kNoNumber},
               {L"-", kNoNumber},  {L"99999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << static_cast<const wchar_t*>(c.text);
  // A numeric cell holding "abc" shows the value ParseInt gives.
  TVF_CellUint32Data cell;
  cell.SetValue(static_cast<uint32_t>(ParseInt(L"abc")));
  // kNoNumber is thus -2147483647, one above the lowest value, so it stays distinct from a parsed
  // "-2147483648".
  EXPECT_EQ(cell.GetValue(), 0x80000001u);
  MVN::String text;
  cell.GetText(text);
  EXPECT_EQ(text, L"-2147483647");
}

TEST(CellData, ATextCellSetToItsOwnTextKeepsIt) {
  TVF_CellStringData cell;
  cell.SetValue(MVN::String(L"Max"));
  MVN::String own;
  cell.GetText(own);
  // The new value may share its storage with the text being replaced, so a SetValue that let go of
  // the old text before holding the new could lose it.
  cell.SetValue(own);
  own = MVN::String();  // the cell's reference is the only one left
  MVN::String again;
  cell.GetText(again);
  EXPECT_EQ(again, L"Max");
}

}  // namespace
