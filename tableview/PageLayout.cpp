/*
 * Computes the page split of a printout in one pass: first the sizes, then the columns onto
 * horizontal pages, then the rows onto vertical pages.
 */
#include "tableview/PageLayout.h"

#include <algorithm>

namespace TVF_Grid {

int32_t ScaleColumnWidth(int32_t width, int32_t screenDpi, int32_t printerDpi) {
  if (screenDpi <= 0) return width;
  // The result is truncated, not rounded: 90 pixels at 96 dpi are 0.9375 inches, which gives 281
  // pixels at 300 dpi.
  const float inches = static_cast<float>(static_cast<double>(width) / screenDpi);
  return static_cast<int32_t>(static_cast<float>(printerDpi * inches));
}

PageLayout LayoutGridPages(const PageLayoutInput& input) {
  PageLayout layout;
  // The minimum of 1 keeps the row divisions below from dividing by zero.
  layout.rowHeight = std::max<int32_t>(1, static_cast<int32_t>(input.cellFontHeight * kPrintRowHeightFactor));
  layout.titleBand = 2 * input.cellFontHeight;
  layout.rowNumberWidth =
      input.rowNumbers ? (input.maxRowLabelLength + kRowNumberExtraCharacters) * input.averageCharWidth : 0;

  layout.firstColumnOfPage.push_back(0);
  int32_t x = layout.rowNumberWidth;
  int32_t onPage = 0;
  for (int32_t width : input.screenColumnWidths) {
    const int32_t w = ScaleColumnWidth(width, input.screenDpiX, input.printerDpiX);
    // The onPage test keeps a column that is too wide from leaving an empty page before it.
    if (onPage > 0 && x + w > input.pageWidth) {
      layout.firstColumnOfPage.push_back(static_cast<int32_t>(layout.columnWidths.size()));
      x = 0;
      onPage = 0;
    }
    layout.columnWidths.push_back(w);
    x += w;
    ++onPage;
  }
  layout.horizontalPages = static_cast<int32_t>(layout.firstColumnOfPage.size());

  layout.rowsOnFirstPage = std::max<int32_t>(1, (input.pageHeight - 2 * input.headerFontHeight) / layout.rowHeight);
  layout.rowsPerPage = std::max<int32_t>(1, input.pageHeight / layout.rowHeight);
  const int32_t later = input.rowCount - layout.rowsOnFirstPage;
  // Rounds up: 100 rows with 40 on the first page and 45 on later ones leave 60, and (60 + 44) /
  // 45 adds 2 pages to the first.
  layout.verticalPages = later <= 0 ? 1 : 1 + (later + layout.rowsPerPage - 1) / layout.rowsPerPage;
  return layout;
}

}  // namespace TVF_Grid
