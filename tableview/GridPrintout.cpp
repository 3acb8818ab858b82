/*
 * Prints a grid over as many pages across and down as its columns and rows need. Fonts and sizes
 * are converted from screen to device resolution and handed to LayoutGridPages, whose result gives
 * both the page count and the place of each page. A page is drawn column by column, with title,
 * cells through the grid's renderer and vertical lines, and then row by row with horizontal lines
 * and row numbers. The grid is switched to its printing state for the lifetime of the object, so
 * the grid and its renderer must outlive it.
 */
#include "tableview/GridPrintout.h"

#include <algorithm>
#include <new>

#include "foundation/StringStream.h"
#include "foundation/TrueTypeFace.h"
#include "tableview/GridColumn.h"
#include "tableview/GridPane.h"
#include "tableview/GridSelection.h"
#include "tableview/RowCursor.h"
#include "tableview/TableRenderer.h"

namespace TVF_Grid {

namespace {

// Marks the trailing rows and columns that the counts below leave out.
constexpr ULONG kPlaceholderFlag = 0x80;

OWL::TFont ScalePrinterFont(const OWL::TFont& font, const OWL::TDC& screen, const OWL::TDC& printer) {
  LOGFONTW logFont{};
  font.GetObject(logFont);
  // The cast keeps the fraction of the ratio. From 96 to 600 dots per inch it is 6.25, so a height
  // of -16 becomes -100; a width of 0 stays 0 and leaves the choice to the font mapper.
  const double x = static_cast<double>(printer.GetDeviceCaps(LOGPIXELSX)) / screen.GetDeviceCaps(LOGPIXELSX);
  const double y = static_cast<double>(printer.GetDeviceCaps(LOGPIXELSY)) / screen.GetDeviceCaps(LOGPIXELSY);
  logFont.lfWidth = static_cast<LONG>(logFont.lfWidth * x);
  logFont.lfHeight = static_cast<LONG>(logFont.lfHeight * y);
  // The screen's face may be a bitmap font, which does not come in the printer's sizes.
  MVN::UseTrueTypeFace(logFont);
  return OWL::TFont(logFont);
}

// The rectangle's four sides, closed, as the clip region.
void ClipTo(OWL::TDC& dc, const OWL::TRect& rect) {
  // Until EndPath the lines are recorded, not drawn.
  dc.BeginPath();
  dc.MoveTo(rect.left, rect.top);
  dc.LineTo(rect.right, rect.top);
  dc.LineTo(rect.right, rect.bottom);
  dc.LineTo(rect.left, rect.bottom);
  dc.CloseFigure();
  dc.EndPath();
  // Replaces the previous clip region; combining them would shrink the area with each call.
  dc.SelectClipPath(RGN_COPY);
}

// Lines instead of a rectangle call, so no brush fills the box over text already drawn.
void Outline(OWL::TDC& dc, const OWL::TRect& box) {
  dc.MoveTo(box.left, box.top);
  dc.LineTo(box.right, box.top);
  dc.LineTo(box.right, box.bottom);
  dc.LineTo(box.left, box.bottom);
  dc.LineTo(box.left, box.top);
}

// Puts back what a page selected into the context before the page's own objects go.
struct Restorer {
  OWL::TDC& dc;
  ~Restorer() { dc.RestoreObjects(); }
};

}  // namespace

// The two fonts at device size with their measures in device pixels; the average width is that of
// the cell font.
struct GridPrintout::PrinterFonts {
  OWL::TFont cell;
  OWL::TFont header;
  int32_t cellHeight = 0;
  int32_t headerHeight = 0;
  int32_t averageWidth = 0;
};

GridPrintout::GridPrintout(IUnknown* hostDocument, ITableDataManager* data, ULONG gridFlag, GridControl& grid,
                           const MVN::String& title, bool rowNumbers, bool columnTitles)
    : ZEFPrintout(title, hostDocument),
      data_(data),
      gridFlag_(gridFlag),
      grid_(grid),
      renderer_(grid.Pane().Renderer()),
      rowNumbers_(rowNumbers),
      columnTitles_(columnTitles) {
  const GridSelection* selection = grid.Selection();
  // With a selection that starts at data row 10, the first printed row carries the label of row
  // 10.
  if (selection && selection->IsValid() && !grid.Options.PrintAllRows)
    labelOffset_ = selection->Range().firstRow.DataIndex();
  // Changes the shared grid, hence the repaint of its window; the destructor undoes each of these
  // steps.
  grid_.Options.NoSelectionHighlight = true;
  if (renderer_) renderer_->BeginPrint();
  if (grid_.GetHandle()) grid_.InvalidateAll();
}

GridPrintout::~GridPrintout() {
  grid_.Options.NoSelectionHighlight = false;
  if (renderer_) renderer_->EndPrint();
  if (grid_.GetHandle()) grid_.InvalidateAll();
}

ULONG GridPrintout::Flags(int32_t row, int32_t column) const {
  ULONG flags = 0;
  // Without a data manager the flags stay 0, and nothing counts as a placeholder.
  if (data_) data_->GetCellFlags(gridFlag_, row, column, &flags);
  return flags;
}

int32_t GridPrintout::PrintedColumnCount() const {
  const int32_t count = grid_.Pane().ColumnCount();
  int32_t n = count;
  while (n > 0 && (Flags(grid_.RowOrigin(), n) & kPlaceholderFlag)) --n;
  // One trailing placeholder column is kept: of 6 columns with 5 and 6 flagged, n stops at 4 and
  // the result is 5. PrintPage ends the grid lines at the left of a last placeholder column.
  return n < count ? n + 1 : n;
}

// Unlike the columns, no placeholder row is kept: of 10 rows with the last flagged, 9 are printed.
int32_t GridPrintout::PrintedRowCount() const {
  int32_t r = grid_.Pane().RowCount();
  while (r > 0 && (Flags(r, grid_.ColumnOrigin()) & kPlaceholderFlag)) --r;
  return r;
}

GridPrintout::PrinterFonts GridPrintout::MakeFonts(const OWL::TDC& dc) const {
  OWL::TScreenDC screen;
  PrinterFonts fonts{ScalePrinterFont(grid_.CellFont(), screen, dc), ScalePrinterFont(grid_.HeaderFont(), screen, dc)};
  // Measured on the device's own context.
  OWL::TDC measure(dc.GetAttributeHDC());
  TEXTMETRICW metrics{};
  measure.SelectObject(fonts.cell);
  measure.GetTextMetrics(metrics);
  fonts.cellHeight = metrics.tmHeight;
  fonts.averageWidth = metrics.tmAveCharWidth;
  measure.SelectObject(fonts.header);
  measure.GetTextMetrics(metrics);
  fonts.headerHeight = metrics.tmHeight;
  // The device context lives on after this function, so it must not keep the measuring fonts
  // selected.
  measure.RestoreObjects();
  return fonts;
}

PageLayoutInput GridPrintout::LayoutInput(const OWL::TDC& dc, const PrinterFonts& fonts,
                                          const OWL::TRect* pageSize) const {
  OWL::TScreenDC screen;
  PageLayoutInput input;
  input.screenDpiX = screen.GetDeviceCaps(LOGPIXELSX);
  input.printerDpiX = dc.GetDeviceCaps(LOGPIXELSX);
  input.cellFontHeight = fonts.cellHeight;
  input.headerFontHeight = fonts.headerHeight;
  input.averageCharWidth = fonts.averageWidth;
  input.rowNumbers = rowNumbers_;
  if (rowNumbers_) input.maxRowLabelLength = grid_.GetMaxRowLabelLength();
  const int32_t columns = PrintedColumnCount();
  // Widths are passed in screen pixels, together with the resolutions of both devices.
  for (int32_t i = 0; i < columns; ++i) input.screenColumnWidths.push_back(grid_.Pane().Column(i)->width);
  // Previewing, the base's rectangle is the preview area: the pages are the printer's.
  const OWL::TRect page =
      pageSize ? *pageSize
      : PrinterDC() ? OWL::TRect(0, 0, PrinterDC()->GetDeviceCaps(HORZRES), PrinterDC()->GetDeviceCaps(VERTRES)) : PageRect();
  input.pageWidth = page.Width();
  input.pageHeight = page.Height();
  input.rowCount = grid_.Pane().RowCount();
  return input;
}

PageLayout GridPrintout::Layout(const OWL::TDC& dc, const OWL::TRect* page) const {
  const PrinterFonts fonts = MakeFonts(dc);
  return LayoutGridPages(LayoutInput(dc, fonts, page));
}

ULONG GridPrintout::LayoutPages() {
  const OWL::TDC* device = DeviceDC();
  // Without a device nothing can be measured, and a single page is reported.
  if (!device) return 1;
  return static_cast<ULONG>(Layout(*device).PageCount());
}

void GridPrintout::PrintPage(ULONG pageNumber, OWL::TDC& dc, const OWL::TRect& page) {
  const PrinterFonts fonts = MakeFonts(dc);
  // Worked out anew for each page from the same input as in LayoutPages. If the two differed, page
  // numbers would point to other rows and columns.
  const PageLayout layout = LayoutGridPages(LayoutInput(dc, fonts, nullptr));
  const int32_t p = static_cast<int32_t>(pageNumber);
  // Pages count from 0, across first and then down: with 3 pages across, page 7 is v = 2, h = 1.
  const int32_t v = p / layout.horizontalPages;
  const int32_t h = p - v * layout.horizontalPages;
  // Pen width for the outlines; the dots per millimetre are cut to a whole number before the
  // multiplication.
  const int t = static_cast<int>(static_cast<int>(dc.GetDeviceCaps(LOGPIXELSX) / kMillimetresPerInch) * kOutlineMillimetres);
  OWL::TPen gridPen(OWL::TColor(kGridLineColour), kGridLinePenWidth, PS_DOT);
  OWL::TPen outlinePen(OWL::TColor(RGB(0, 0, 0)), t, PS_SOLID);
  // Declared after the fonts and pens, so it is destroyed before them and frees the context of
  // them first.
  Restorer restorer{dc};

  const int32_t ro = grid_.RowOrigin();
  // Row numbers stand on the leftmost pages only; on the others the columns start at the page
  // edge.
  const int32_t rowNumbers = h == 0 ? layout.rowNumberWidth : 0;
  const int32_t firstRow = layout.FirstRow(v), endRow = layout.EndRow(v);
  const int32_t gridTop = page.top + (v == 0 ? layout.titleBand : 0);
  const bool lastColumnPlaceholder = (Flags(ro, grid_.Pane().ColumnCount()) & kPlaceholderFlag) != 0;

  int32_t left = page.left + rowNumbers;
  int32_t right = left;
  int32_t lastDrawnRight = left;
  int32_t lastExaminedLeft = left;
  for (int32_t c = layout.FirstColumn(h); c < layout.EndColumn(h); ++c) {
    const GridColumn& column = *grid_.Pane().Column(c);
    right = left + layout.columnWidths[static_cast<size_t>(c)];
    lastExaminedLeft = left;
    if (columnTitles_ && gridTop > page.top) {  // later vertical pages have no title band
      OWL::TRect box(left, page.top, right, gridTop);
      // Keeps a long title from running into the next column or off the page.
      ClipTo(dc, OWL::TRect(std::max(box.left, page.left), box.top, std::min(box.right, page.right), box.bottom));
      dc.SelectObject(fonts.header);
      dc.SetTextAlign(TA_BASELINE | TA_LEFT);
      dc.TextOut(box.left, (box.top + box.bottom) / 2, column.title.c_str());
      // A wide pen is centred on its line, so the bottom side is raised by half the width to stay
      // out of the cells.
      box.bottom -= t / 2;
      dc.SelectObject(outlinePen);
      Outline(dc, box);
      dc.RestorePen();
      dc.RemoveClipRegion();
    }
    ClipTo(dc, page);
    // Made anew for each column, because painting may move the cursor.
    UniformRowPosCursor rows(gridTop, layout.rowHeight, {firstRow + ro, ro}, {endRow + ro, ro});
    dc.SelectObject(fonts.cell);
    int32_t widest = 0, lastY = 0;
    if (renderer_)
      renderer_->PaintColumn(dc,
                             {column.index, left + kPrintCellInset, right - kPrintCellInset,
                              static_cast<int32_t>(page.left), static_cast<int32_t>(page.right)},
                             rows, {endRow + ro, ro}, widest, lastY);
    dc.RemoveClipRegion();
    // Vertical lines end at the lowest point painted, or at the cursor's position when the
    // renderer reported none, but not below the page.
    const int32_t bottom = std::min<int32_t>(lastY != 0 ? lastY : rows.top, page.bottom);
    dc.SelectObject(gridPen);
    dc.MoveTo(left, gridTop);
    dc.LineTo(left, bottom);
    lastDrawnRight = right;
    // A column that runs over the page edge is cut there, gets no right line and is the last one
    // on the page.
    if (right > page.right) {
      dc.RestorePen();
      break;
    }
    if (!lastColumnPlaceholder) {
      dc.MoveTo(right, gridTop);
      dc.LineTo(right, bottom);
    }
    dc.RestorePen();
    left = right;
  }

  const int32_t printedRows = PrintedRowCount();
  const int32_t xStart = page.left + rowNumbers;
  // With a last column from 900 to 1100 on a page ending at 1000, row lines stop at 1000, or at
  // 900 when that column is a placeholder.
  const int32_t xEnd = lastColumnPlaceholder ? lastExaminedLeft : std::min<int32_t>(page.right, lastDrawnRight);
  UniformRowPosCursor rows(gridTop, layout.rowHeight, {firstRow + ro, ro}, {endRow + ro, ro});
  for (; rows.HasRow(); rows.Next()) {
    dc.SelectObject(gridPen);
    dc.MoveTo(xStart, rows.top);
    dc.LineTo(xEnd, rows.top);
    dc.RestorePen();
    // Tested after the top line is drawn, so that the line closes the last printed row from below.
    if (rows.row.DataIndex() >= printedRows) break;
    if (rowNumbers_ && h == 0) {
      MVN::OStringStream label;
      // The offset moves the label only; the row's position on the page still comes from the
      // cursor.
      grid_.GetDataRowLabel({rows.row.index + labelOffset_, ro}, label);
      dc.SelectObject(fonts.cell);
      dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
      dc.TextOut((page.left + xStart) / 2, rows.bottom - 1, label.Str().c_str());
      dc.SelectObject(outlinePen);
      // Set in from the row's edges, so the box does not cover the grid lines around it.
      Outline(dc, OWL::TRect(page.left + 1, rows.top + 1, xStart - 1, rows.bottom - 2));
      dc.RestorePen();
    }
  }
  dc.RestoreFont();
}

GridPrintout* CreateGridPrintout(IUnknown* hostDocument, ITableDataManager* data, ULONG gridFlag, GridControl& grid,
                                 const MVN::String& title, bool rowNumbers, bool columnTitles) {
  // Gives null when there is no memory for the object, so the caller has to test the result.
  return new (std::nothrow) GridPrintout(hostDocument, data, gridFlag, grid, title, rowNumbers, columnTitles);
}

}  // namespace TVF_Grid
