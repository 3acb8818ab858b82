/*
 * Turns scroll bar gestures into scroll requests on the grid. The base class's scroll handler
 * picks the SB method for the message, that method asks the grid to move, and only afterwards does
 * UpdateScrollBars run. The vertical bar works in data rows, while the horizontal one mixes column
 * steps with pixel positions.
 */
#include "tableview/GridScrollBars.h"

#include <algorithm>

#include "tableview/GridControl.h"
#include "tableview/GridPane.h"

namespace TVF_Grid {

namespace {

// The rows a Page Up and a Page Down of the vertical bar move.
constexpr int kPageUpRows = 1;
constexpr int kPageDownRows = 2;

}  // namespace

DEFINE_RESPONSE_TABLE1(GridVScrollBar, OWL::TScrollBar)
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;

GridVScrollBar::GridVScrollBar(GridControl& grid)
    : TScrollBar(&grid, kVScrollBarId, 0, 0, 0, 0, false, OwnModule(&grid)), grid_(grid) {
  Attr.Style &= ~WS_TABSTOP;
}

int GridVScrollBar::TopRow() const { return grid_.Pane().TopRow(); }

// Adds the header cells back to the data row: with a row origin of 1, data row 0 becomes grid
// index 1.
void GridVScrollBar::ScrollTo(int dataRow) { grid_.ScrollToRow({dataRow + grid_.RowOrigin(), grid_.RowOrigin()}); }

void GridVScrollBar::SBLineUp() {
  if (TopRow() > 0) ScrollTo(TopRow() - 1);
}
void GridVScrollBar::SBPageUp() {
  if (TopRow() - kPageUpRows >= 0) ScrollTo(TopRow() - kPageUpRows);
}
void GridVScrollBar::SBLineDown() { ScrollTo(TopRow() + 1); }
void GridVScrollBar::SBPageDown() { ScrollTo(TopRow() + kPageDownRows); }

// The argument is ignored because the scroll message carries only 16 bits of position: row 70000
// would arrive as 4464.
void GridVScrollBar::SBThumbPosition(int) {
  SCROLLINFO info{};
  GetScrollInfo(info, SIF_POS);
  ScrollTo(info.nPos);
}

void GridVScrollBar::SBThumbTrack(int) {
  SCROLLINFO info{};
  GetScrollInfo(info, SIF_TRACKPOS);
  ScrollTo(info.nTrackPos);
}

void GridVScrollBar::SBTop() { ScrollTo(0); }
void GridVScrollBar::SBBottom() { ScrollTo(grid_.Pane().RowCount()); }

void GridVScrollBar::EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  TScrollBar::EvVScroll(scrollCode, thumbPos, scrollBar);
  grid_.UpdateScrollBars(true);
}

DEFINE_RESPONSE_TABLE1(GridHScrollBar, OWL::TScrollBar)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

GridHScrollBar::GridHScrollBar(GridControl& grid)
    : TScrollBar(&grid, kHScrollBarId, 0, 0, 0, 0, true, OwnModule(&grid)), grid_(grid) {
  Attr.Style &= ~WS_TABSTOP;
}

void GridHScrollBar::SBLineUp() { grid_.ScrollColumns(-1); }
void GridHScrollBar::SBPageUp() { grid_.ScrollColumns(-1); }

// Stops once the visible page reaches the maximum: with position 300, page 500 and maximum 800 the
// test 800 < 800 fails and nothing moves.
void GridHScrollBar::SBLineDown() {
  SCROLLINFO info{};
  GetScrollInfo(info, SIF_ALL);
  if (info.nPos + static_cast<int>(info.nPage) < info.nMax) grid_.ScrollColumns(+1);
}

void GridHScrollBar::SBPageDown() { grid_.ScrollColumns(+1); }

void GridHScrollBar::SBThumbPosition(int) {
  SCROLLINFO info{};
  GetScrollInfo(info, SIF_POS);
  grid_.ScrollToPixel(info.nPos, true);
}

void GridHScrollBar::SBThumbTrack(int) {
  SCROLLINFO info{};
  GetScrollInfo(info, SIF_TRACKPOS);
  grid_.ScrollToPixel(info.nTrackPos, false);
}

void GridHScrollBar::SBTop() { grid_.ScrollToColumn({grid_.ColumnOrigin(), grid_.ColumnOrigin()}); }

// Adds up widths from the last column backwards, one extra pixel each, until the pane overflows.
// With five columns of 100 in a pane of 250 the sums are 101, 202 and 303, so column 2 no longer
// fits and column 3 comes first.
void GridHScrollBar::SBBottom() {
  const GridPane& pane = grid_.Pane();
  const int32_t last = pane.ColumnCount() - 1;
  int32_t first = 0;
  int32_t sum = 0;
  for (int32_t j = last; j >= 0; --j) {
    sum += pane.Column(j)->width + 1;
    if (sum > pane.Attr.W) {
      // When the last column alone is wider than the pane, j + 1 would lie past it; the minimum
      // keeps the last column.
      first = std::min(j + 1, last);
      break;
    }
  }
  grid_.ScrollToColumn({first + grid_.ColumnOrigin(), grid_.ColumnOrigin()});
}

void GridHScrollBar::EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  TScrollBar::EvHScroll(scrollCode, thumbPos, scrollBar);
  grid_.UpdateScrollBars(true);
}

}  // namespace TVF_Grid
