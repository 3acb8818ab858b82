#pragma once
// The page maths of a grid printout: printer row height, rows on the first and later vertical
// pages, and the columns of each horizontal page, from the screen and printer resolutions, the
// printer fonts, the screen column widths, the page and the row count. The page count and the
// pages drawn both come from one layout, so every column is printed once and every row on
// exactly one vertical page.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TVF_Grid {

constexpr double kPrintRowHeightFactor = 1.4;  // row height in cell-font heights
constexpr int32_t kRowNumberExtraCharacters = 6;

struct PageLayoutInput {
  int32_t screenDpiX = 96;
  int32_t printerDpiX = 96;
  int32_t cellFontHeight = 0;      // printer pixels
  int32_t headerFontHeight = 0;    // printer pixels
  int32_t averageCharWidth = 0;    // of the printer cell font
  int32_t maxRowLabelLength = 0;   // characters
  std::vector<int32_t> screenColumnWidths;  // the printed columns, in display order
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int32_t rowCount = 0;            // data rows
  bool rowNumbers = false;
};

struct PageLayout {
  int32_t rowHeight = 1;
  int32_t rowsOnFirstPage = 1;
  int32_t rowsPerPage = 1;
  int32_t rowNumberWidth = 0;  // 0 without row numbers
  int32_t titleBand = 0;       // the column titles' band on the first vertical page: two cell-font lines
  int32_t horizontalPages = 1;
  int32_t verticalPages = 1;
  std::vector<int32_t> columnWidths;       // printer pixels
  std::vector<int32_t> firstColumnOfPage;  // one per horizontal page

  int32_t PageCount() const { return horizontalPages * verticalPages; }
  // The data rows [first, end) of vertical page v (end may pass the row count).
  int32_t FirstRow(int32_t v) const { return v == 0 ? 0 : (v - 1) * rowsPerPage + rowsOnFirstPage; }
  int32_t EndRow(int32_t v) const { return FirstRow(v) + (v == 0 ? rowsOnFirstPage : rowsPerPage); }
  // The columns [first, end) of horizontal page h.
  int32_t FirstColumn(int32_t h) const { return firstColumnOfPage[static_cast<std::size_t>(h)]; }
  int32_t EndColumn(int32_t h) const {
    return h + 1 < horizontalPages ? firstColumnOfPage[static_cast<std::size_t>(h) + 1]
                                   : static_cast<int32_t>(columnWidths.size());
  }
};

// A screen column width in printer pixels (single-precision steps, as the printout has them).
int32_t ScaleColumnWidth(int32_t width, int32_t screenDpi, int32_t printerDpi);

// Columns fill a page from the left (page 0 after the row numbers) while their running width
// stays within the page; a column wider than the page gets a page of its own. At least one row
// fits every page.
PageLayout LayoutGridPages(const PageLayoutInput& input);

}  // namespace TVF_Grid
