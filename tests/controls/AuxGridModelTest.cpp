// The auxiliary grid's computations without windows: the row-selection bit array, the column
// geometry (hiding, resizing by an edge, moving) and the text table's sorting and row moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/auxgrid/BitArray.h"
#include "controls/auxgrid/Column.h"
#include "controls/auxgrid/TextTable.h"

namespace {

using namespace AuxGrid;

// Gathers the set bits in rising order. FindNextSet takes no position, so the array itself
// remembers where the walk stands. That is why the parameter is a non-const reference and why a
// walk has to begin with FindFirstSet. A result of -1 ends it.
std::vector<int> SetBits(BitArray& bits) {
  std::vector<int> set;
  for (int bit = bits.FindFirstSet(); bit >= 0; bit = bits.FindNextSet()) set.push_back(bit);
  return set;
}

TEST(BitArray, SetsAndClearsBitsAndInclusiveRanges) {
  BitArray bits(2);
  EXPECT_EQ(bits.FindFirstSet(), -1);
  // One past the highest set bit, so 0 means an empty array, and the 42 below means a highest bit
  // of 41.
  EXPECT_EQ(bits.FindLastSetEnd(), 0);
  bits.Set(3);
  bits.SetRange(10, 7);  // either order
  bits.SetRange(40, 41);
  EXPECT_EQ(SetBits(bits), (std::vector<int>{3, 7, 8, 9, 10, 40, 41}));
  EXPECT_EQ(bits.FindLastSetEnd(), 42);
  // The range crosses from the first 32-bit word into the second: it takes out 8 to 10 and 40, and
  // leaves 7 and 41 just outside its ends.
  bits.ClearRange(8, 40);
  bits.Clear(3);
  EXPECT_EQ(SetBits(bits), (std::vector<int>{7, 41}));
  EXPECT_EQ(bits.FindFirstSet(), 7);
  bits.ClearAll();
  EXPECT_FALSE(bits.AnySet());
  EXPECT_EQ(bits.FindFirstSet(), -1);
}

TEST(BitArray, GrowsByItsGranularityAndOnlyWhenSetting) {
  struct Case {
    int granularity;
    int bit;
    // The words needed are bit / 32 + 1, rounded up to a multiple of the granularity. Bit 100
    // needs 4 words and with a granularity of 3 gets 6; bit 127 still fits in 4, while bit 128
    // needs a fifth and gets 8.
    int words;
  } cases[] = {{4, 0, 4}, {4, 127, 4}, {4, 128, 8}, {3, 100, 6}, {1, 31, 1}, {1, 32, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << ", bit " << c.bit);
    BitArray bits(c.granularity);
    bits.Set(c.bit);
    EXPECT_EQ(bits.WordCount(), c.words);
    EXPECT_EQ(bits.CapacityBits(), c.words * 32);
    EXPECT_TRUE(bits.Test(c.bit));
    EXPECT_EQ(bits.FindLastSetEnd(), c.bit + 1);
    for (int other = 0; other < bits.CapacityBits(); ++other) {
      if (other != c.bit) {
        ASSERT_FALSE(bits.Test(other)) << other;  // new words are zero
      }
    }
  }
  // Clearing beyond the capacity allocates nothing, and a negative bit is ignored by Set and reads
  // as unset.
  BitArray bits(4);
  bits.Clear(1000);
  bits.ClearRange(0, 5000);
  bits.Set(-1);
  EXPECT_EQ(bits.WordCount(), 0);
  EXPECT_FALSE(bits.Test(-1));
}

// Widths 50, 40, 60, 30: lefts 0, 51, 92, 153.
Columns FourColumns() {
  Columns columns(4);
  const int widths[] = {50, 40, 60, 30};
  for (int i = 0; i < 4; ++i) {
    columns[static_cast<size_t>(i)].id = 10 + i;
    // The default width has to be set as well: showing a hidden column restores it, and shrinking
    // by an edge stops at it.
    columns[static_cast<size_t>(i)].width = columns[static_cast<size_t>(i)].defaultWidth = widths[i];
  }
  LayoutColumns(columns);
  return columns;
}

std::vector<int> Lefts(const Columns& columns) {
  std::vector<int> lefts;
  for (const Column& column : columns) lefts.push_back(column.left);
  return lefts;
}

TEST(Columns, HidingAndShowingShiftTheColumnsOnTheRightByTheWidthAndTheGridLine) {
  Columns columns = FourColumns();
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 51, 92, 153}));
  // The last left plus that column's width and grid line: 153 + 30 + 1.
  EXPECT_EQ(ShownColumnsWidth(columns), 184);
  ASSERT_TRUE(SetColumnHidden(columns, 11, true));
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 50, 51, 112}));  // the hidden one at the end of the one before
  EXPECT_EQ(ShownColumnsWidth(columns), 184 - 41);
  // The result tells whether anything changed: hiding a hidden column again gives false, as does
  // an unknown id.
  EXPECT_FALSE(SetColumnHidden(columns, 11, true));
  EXPECT_FALSE(SetColumnHidden(columns, 99, true));
  columns[1].width = 70;  // shown again, it takes its default width
  ASSERT_TRUE(SetColumnHidden(columns, 11, false));
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 51, 92, 153}));
  ASSERT_TRUE(SetColumnHidden(columns, 10, true));
  // With nothing before it, the hidden first column stays at 0 and the next one starts at 0 too.
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 0, 41, 102}));
}

TEST(Columns, ThePointerFindsItsColumnAndTheColumnsThatFit) {
  Columns columns = FourColumns();
  struct Case {
    int x;
    // A grid line belongs to the column on its left, so x 50 is still column 0 and x 183 still
    // column 3. A position outside the columns, on either side, gives the last one.
    int column;
  } cases[] = {{0, 0}, {50, 0}, {51, 1}, {91, 1}, {152, 2}, {183, 3}, {500, 3}, {-5, 3}};
  for (const Case& c : cases) EXPECT_EQ(ColumnAt(columns, c.x), c.column) << "x " << c.x;
  SetColumnHidden(columns, 11, true);
  // Hidden column 1 now has its left at 50 as well, but the search passes over it.
  EXPECT_EQ(ColumnAt(columns, 50), 0);
  EXPECT_EQ(ColumnAt(columns, 51), 2);
  // A column counts with its grid line: 51 holds column 0 (50 + 1), and 112 also holds column 2
  // (60 + 1). Hidden column 1 is not counted.
  EXPECT_EQ(ColumnsThatFit(columns, 0, 51), 1);
  EXPECT_EQ(ColumnsThatFit(columns, 0, 112), 2);
  EXPECT_EQ(ColumnsThatFit(columns, 2, 1000), 2);
  EXPECT_EQ(NextShownColumn(columns, 0, 1), 2);
  EXPECT_EQ(NextShownColumn(columns, 2, -1), 0);
  EXPECT_EQ(NextShownColumn(columns, 3, 1), -1);
}

TEST(Columns, DraggingAnEdgeStretchesTheStretchableColumns) {
  struct Case {
    const char* name;
    std::vector<bool> stretchable;
    int edgeOf;
    std::vector<int> drags;  // pane x of the edge, in order
    // In the fourth case the edge starts at 152, so the drags take column 2 from 60 to 90 and then
    // 120. The drag to 132 asks for 80 less: column 2 gives back 60, and the remaining 20 finds
    // columns 1 and 0 already at their defaults.
    std::vector<int> widths;
  } cases[] = {
      {"grows the dragged column", {true, true, true, true}, 1, {111}, {50, 60, 60, 30}},
      {"grows the nearest stretchable one on its left", {true, false, true, true}, 1, {111}, {70, 40, 60, 30}},
      {"nothing on its left stretches", {false, false, true, true}, 1, {111}, {50, 40, 60, 30}},
      {"shrinks back to the default, then leftwards", {true, true, true, true}, 2, {182, 212, 132}, {50, 40, 60, 30}},
      {"no column below its default", {true, true, true, true}, 1, {20}, {50, 40, 60, 30}},
      {"back and forth", {true, true, true, true}, 1, {131, 121, 151}, {50, 100, 60, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Columns columns = FourColumns();
    for (size_t i = 0; i < 4; ++i) columns[i].stretchable = c.stretchable[i];
    // A drag also lays the columns out again, so the next one measures from the edge's new place.
    for (int x : c.drags) DragColumnEdge(columns, c.edgeOf, x);
    std::vector<int> widths;
    for (const Column& column : columns) widths.push_back(column.width);
    EXPECT_EQ(widths, c.widths);
    LayoutColumns(columns);
    EXPECT_EQ(columns[3].left, columns[2].left + columns[2].width + 1);
  }

  // The columns on the right follow the edge, and the leftmost change is reported.
  Columns columns = FourColumns();
  // 30 above its default, so column 0 has something to give once column 1 is down to its own
  // default. The edge of column 1 now starts at 121.
  columns[0].width = 80;
  LayoutColumns(columns);
  EXPECT_EQ(DragColumnEdge(columns, 1, 142), 1);
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 81, 143, 204}));
  EXPECT_EQ(DragColumnEdge(columns, 1, 100), 0);  // 21 back off column 1, then 21 off column 0
  EXPECT_EQ(columns[0].width, 59);
  EXPECT_EQ(columns[1].width, 40);
  EXPECT_EQ(columns[1].Right(), 100);
  EXPECT_EQ(DragColumnEdge(columns, 1, 30), 0);
  EXPECT_EQ(columns[1].Right(), 91);  // the default widths stop the edge before the pointer
  // Every width is at its default by now, so nothing moves and there is no changed column to
  // report.
  EXPECT_EQ(DragColumnEdge(columns, 1, 30), -1);
}

TEST(Columns, MovingAColumnTakesThePlaceOfTheTarget) {
  Columns columns = FourColumns();
  ASSERT_TRUE(MoveColumn(columns, 0, 2));
  std::vector<int> ids;
  for (const Column& column : columns) ids.push_back(column.id);
  // The moved column ends at the target's index, and those in between step one place to the left.
  EXPECT_EQ(ids, (std::vector<int>{11, 12, 10, 13}));
  EXPECT_EQ(Lefts(columns), (std::vector<int>{0, 41, 102, 153}));
  EXPECT_FALSE(MoveColumn(columns, 1, 1));
  EXPECT_FALSE(MoveColumn(columns, 1, 4));
}

TEST(TextTable, SortsStablyAndMovesRowsAsABlock) {
  TextTable table(5, 2);
  const wchar_t* names[] = {L"d", L"b", L"d", L"a", L"c"};
  for (int row = 0; row < 5; ++row) {
    table.SetText(row, 0, names[row]);
    table.SetText(row, 1, std::to_wstring(row));
  }
  auto column = [&](int c) {
    std::wstring texts;
    for (int row = 0; row < table.RowCount(); ++row) texts += table.Text(row, c);
    return texts;
  };
  table.SortBy(0, true);
  EXPECT_EQ(column(0), L"abcdd");
  EXPECT_EQ(column(1), L"31402");  // equal names keep their order
  table.SortBy(0, false);
  EXPECT_EQ(column(0), L"ddcba");
  // Descending order is stable too: the two rows named d stay as 0, 2 and are not reversed along
  // with the rest.
  EXPECT_EQ(column(1), L"02413");

  struct Case {
    std::vector<int> rows;
    // The row in front of which the block goes, numbered before the move, with 5 meaning the end.
    // The block lands at the target less the moved rows above it: rows 0 and 4 to target 2 begin
    // at 1. Duplicate and out-of-range rows are dropped, and an empty list gives -1.
    int target;
    int first;
    const wchar_t* order;  // column 1 afterwards, from 01234
  } cases[] = {
      {{1}, 4, 3, L"02314"},   {{3}, 0, 0, L"30124"},    {{1, 2}, 5, 3, L"03412"},
      {{0, 4}, 2, 1, L"10423"}, {{2, 2, 9}, 2, 2, L"01234"}, {{}, 1, -1, L"01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.target);
    TextTable rows(5, 2);
    for (int row = 0; row < 5; ++row) rows.SetText(row, 1, std::to_wstring(row));
    EXPECT_EQ(rows.MoveRows(c.rows, c.target), c.first);
    std::wstring order;
    for (int row = 0; row < 5; ++row) order += rows.Text(row, 1);
    EXPECT_EQ(order, c.order);
  }
  // A row outside the table reads as empty text.
  EXPECT_EQ(table.Text(9, 0), L"");
  table.SetChoices(1, {L"x", L"y"});
  EXPECT_EQ(table.Choices(1).size(), 2u);
  EXPECT_TRUE(table.Choices(0).empty());
}

}  // namespace
