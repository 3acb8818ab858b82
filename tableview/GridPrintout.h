#pragma once
// The printout of one grid of a table view: the grid's columns packed onto horizontal pages
// and its rows onto vertical pages, a title band with outlined title boxes on the first
// vertical page, the cells drawn by the grid's renderer in printer pixels, dotted grid lines,
// and outlined row numbers on the first horizontal page. While it exists the grid on the
// screen shows no selection colours and its renderer restricts it to the selected rows.
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/docview/Printout.h"
#include "tableview/GridControl.h"
#include "tableview/PageLayout.h"

namespace TVF_Grid {

constexpr COLORREF kGridLineColour = RGB(16, 16, 16);
constexpr int kGridLinePenWidth = 4;
constexpr int kPrintCellInset = 9;  // printer pixels from each column edge
constexpr double kMillimetresPerInch = 25.4;
constexpr double kOutlineMillimetres = 0.5;

class GridPrintout : public ZEFPrintout {
 public:
  GridPrintout(IUnknown* hostDocument, ITableDataManager* data, ULONG gridFlag, GridControl& grid,
               const MVN::String& title, bool rowNumbers, bool columnTitles);
  ~GridPrintout() override;

  void PrintPage(ULONG page, OWL::TDC& dc, const OWL::TRect& rect) override;
  ULONG LayoutPages() override;

  // The layout of the pages on the device of dc (pages of the given size; else the printer's).
  PageLayout Layout(const OWL::TDC& dc, const OWL::TRect* page = nullptr) const;

 private:
  struct PrinterFonts;
  PrinterFonts MakeFonts(const OWL::TDC& dc) const;
  PageLayoutInput LayoutInput(const OWL::TDC& dc, const PrinterFonts& fonts, const OWL::TRect* page) const;
  int32_t PrintedColumnCount() const;
  int32_t PrintedRowCount() const;
  ULONG Flags(int32_t row, int32_t column) const;

  ITableDataManager* data_;
  ULONG gridFlag_;
  GridControl& grid_;
  GridRenderer* renderer_;
  bool rowNumbers_;
  bool columnTitles_;
  int32_t labelOffset_ = 0;  // the data row of the first printed row (a selection's first)
};

// A new printout (no reference yet), or null when memory runs out.
GridPrintout* CreateGridPrintout(IUnknown* hostDocument, ITableDataManager* data, ULONG gridFlag, GridControl& grid,
                                 const MVN::String& title, bool rowNumbers, bool columnTitles);

}  // namespace TVF_Grid
