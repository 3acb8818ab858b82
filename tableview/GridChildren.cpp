#include "tableview/GridChildren.h"

#include "tableview/GridControl.h"
#include "tableview/GridPane.h"

namespace TVF_Grid {

namespace {

void FillFace(OWL::TDC& dc, const OWL::TRect& rect) { dc.FillRect(rect, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE))); }

}  // namespace

GridTitleBar::GridTitleBar(GridControl& grid, GridPane& pane)
    : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid), pane_(pane) {}

void GridTitleBar::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) { FillFace(dc, rect); }

RowNumbersPane::RowNumbersPane(GridControl& grid, GridPane& pane)
    : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid), pane_(pane) {}

void RowNumbersPane::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) { FillFace(dc, rect); }

}  // namespace TVF_Grid
