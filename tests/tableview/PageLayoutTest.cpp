// The page maths of grid printouts as a table of cases at 96 and 600 dots per inch: page
// counts, the rows of each vertical page (every row on exactly one), the columns of each
// horizontal page (every column on exactly one), and pages too small for a row.
#include <gtest/gtest.h>

#include <vector>

#include "tableview/PageLayout.h"

namespace {

using TVF_Grid::LayoutGridPages;
using TVF_Grid::PageLayout;
using TVF_Grid::PageLayoutInput;

// A page of 714 pixels with row height 14 (font 10) and headers of 7: 50 rows on the first page, 51 after.
PageLayoutInput Tall(int32_t rows) {
  PageLayoutInput input;
  input.cellFontHeight = 10;
  input.headerFontHeight = 7;
  input.pageWidth = 1000;
  input.pageHeight = 714;
  input.rowCount = rows;
  input.screenColumnWidths = {100, 100};
  return input;
}

// Each row of [0, rows) lies on exactly one vertical page, and the last page holds one.
void ExpectEveryRowOnce(const PageLayout& layout, int32_t rows) {
  std::vector<int> seen(static_cast<size_t>(rows), 0);
  for (int32_t v = 0; v < layout.verticalPages; ++v)
    for (int32_t r = layout.FirstRow(v); r < layout.EndRow(v) && r < rows; ++r) ++seen[static_cast<size_t>(r)];
  for (int32_t r = 0; r < rows; ++r) ASSERT_EQ(seen[static_cast<size_t>(r)], 1) << "row " << r;
  if (rows > 0) {
    EXPECT_LT(layout.FirstRow(layout.verticalPages - 1), rows);
  }
}

TEST(PageLayout, RowsOfTheVerticalPages) {
  struct Case {
    const char* name;
    int32_t rows;
    int32_t first, perPage, pages;
  };
  const Case cases[] = {
      {"5000 rows", 5000, 50, 51, 99},
      {"one page exactly", 50, 50, 51, 1},
      {"one more row", 51, 50, 51, 2},
      {"no rows", 0, 50, 51, 1},
  };
  for (const Case& c : cases) {
    const PageLayout layout = LayoutGridPages(Tall(c.rows));
    EXPECT_EQ(layout.rowHeight, 14) << c.name;
    EXPECT_EQ(layout.rowsOnFirstPage, c.first) << c.name;
    EXPECT_EQ(layout.rowsPerPage, c.perPage) << c.name;
    EXPECT_EQ(layout.verticalPages, c.pages) << c.name;
    EXPECT_EQ(layout.PageCount(), c.pages * layout.horizontalPages) << c.name;
    ExpectEveryRowOnce(layout, c.rows);
  }
}

TEST(PageLayout, APageTooSmallForARowStillTakesOneRowPerPage) {
  PageLayoutInput input = Tall(7);
  input.pageHeight = 10;  // less than a row, less than the title band
  const PageLayout layout = LayoutGridPages(input);
  EXPECT_EQ(layout.rowsOnFirstPage, 1);
  EXPECT_EQ(layout.rowsPerPage, 1);
  EXPECT_EQ(layout.verticalPages, 7);
  ExpectEveryRowOnce(layout, 7);
  input.cellFontHeight = 0;  // no font height at all: no division by zero
  EXPECT_EQ(LayoutGridPages(input).rowHeight, 1);
}

TEST(PageLayout, ColumnsOfTheHorizontalPages) {
  struct Case {
    const char* name;
    int32_t printerDpi;
    std::vector<int32_t> widths;  // screen pixels at 96 dpi
    int32_t pageWidth;
    bool rowNumbers;
    std::vector<int32_t> firstColumns;
    std::vector<int32_t> printerWidths;
  };
  const Case cases[] = {
      {"all on one page", 96, {100, 100, 100}, 1000, false, {0}, {100, 100, 100}},
      {"ending exactly at the edge stays", 96, {100, 100, 100, 100}, 300, false, {0, 3}, {100, 100, 100, 100}},
      {"one pixel more moves on", 96, {100, 101, 100}, 200, false, {0, 1, 2}, {100, 101, 100}},
      {"a too-wide column alone", 96, {50, 350, 50, 50}, 300, false, {0, 1, 2}, {50, 350, 50, 50}},
      {"a too-wide first column", 96, {500, 50}, 300, false, {0, 1}, {500, 50}},
      // Row numbers ((2 + 6) x 10 = 80) widen only page 0.
      {"row numbers on page 0", 96, {100, 100, 100, 100}, 300, true, {0, 2}, {100, 100, 100, 100}},
      {"600 dpi", 600, {96, 96, 48}, 1300, false, {0, 2}, {600, 600, 300}},
      {"600 dpi with row numbers", 600, {96, 96, 96}, 1300, true, {0, 1}, {600, 600, 600}},
      {"no columns", 96, {}, 300, false, {0}, {}},
  };
  for (const Case& c : cases) {
    PageLayoutInput input;
    input.printerDpiX = c.printerDpi;
    input.cellFontHeight = 10;
    input.averageCharWidth = c.printerDpi == 600 ? 70 : 10;
    input.maxRowLabelLength = 2;
    input.rowNumbers = c.rowNumbers;
    input.screenColumnWidths = c.widths;
    input.pageWidth = c.pageWidth;
    input.pageHeight = 500;
    input.rowCount = 3;
    const PageLayout layout = LayoutGridPages(input);
    EXPECT_EQ(layout.firstColumnOfPage, c.firstColumns) << c.name;
    EXPECT_EQ(layout.columnWidths, c.printerWidths) << c.name;
    EXPECT_EQ(layout.horizontalPages, static_cast<int32_t>(c.firstColumns.size())) << c.name;
    EXPECT_EQ(layout.rowNumberWidth, c.rowNumbers ? 8 * input.averageCharWidth : 0) << c.name;
    // Every column on exactly one page, in order.
    int32_t next = 0;
    for (int32_t h = 0; h < layout.horizontalPages; ++h) {
      EXPECT_EQ(layout.FirstColumn(h), next) << c.name;
      next = layout.EndColumn(h);
    }
    EXPECT_EQ(next, static_cast<int32_t>(c.widths.size())) << c.name;
  }
}

}  // namespace
