// The column title bar: header pixels, the resize-edge and column hit tests, resizes and moves
// by real mouse messages, and the selection of columns by their titles.
#include <gtest/gtest.h>

#include <set>

#include "tableview/GridChildren.h"
#include "tableview/GridEvents.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;

// SendMessageW returns only after the bar has handled the message, so every expectation can follow
// directly. The x is a client coordinate, y stays at 5, and the zero wParam means no Shift or Ctrl
// is reported.
void Send(OWL::TWindow& window, UINT message, int x) { ::SendMessageW(window, message, 0, MAKELPARAM(x, 5)); }

TEST(TitleBar, PressesNearAnEdgeResizeAndFurtherAwaySelect) {
  struct Case {
    int offset;  // from column 1's right edge (x = 101)
    bool resizes;
  } cases[] = {{-3, true}, {3, true}, {-4, false}, {4, false}, {0, true}};
  for (const Case& c : cases) {
    // A fresh grid for each case keeps the selection and the drag state of one press out of the
    // next.
    GridFixture fixture(10, 4);
    fixture.Grid().Options.ColumnResizeAllowed = true;
    GridTitleBar& bar = fixture.Grid().TitleBar();
    int32_t column = -1;
    EXPECT_EQ(bar.HitResizeEdge(OWL::TPoint(101 + c.offset, 5), column), c.resizes) << c.offset;
    Send(bar, WM_LBUTTONDOWN, 101 + c.offset);
    EXPECT_EQ(bar.Resizing(), c.resizes) << c.offset;
    if (c.resizes) {
      // Offset 3 presses at x = 104, already inside the next column, yet the selection is still
      // the one left of the edge. Pane columns count from 0 and ranges from 1 with an exclusive
      // end, so column 1 reads as cols 2-3.
      EXPECT_EQ(fixture.RangeText(), "rows 1-11 cols 2-3") << "the column left of the edge";
    }
    Send(bar, WM_LBUTTONUP, 101 + c.offset);
    EXPECT_FALSE(bar.Resizing());
  }
}

TEST(TitleBar, AResizeDragMovesTheEdgeNeverBelowTheFloorAndReportsTheWidth) {
  GridFixture fixture(10, 4);
  fixture.Grid().Options.ColumnResizeAllowed = true;
  auto* observer = new TableTest::RecordingObserver;
  observer->Watch(fixture.Grid());
  GridTitleBar& bar = fixture.Grid().TitleBar();
  Send(bar, WM_LBUTTONDOWN, 152);  // column 2's right edge
  Send(bar, WM_MOUSEMOVE, 180);
  // Column 2 starts at 102, one pixel after column 1's edge at 101, so an edge dragged to 180
  // gives 180 - 102 = 78.
  EXPECT_EQ(fixture.Pane().Column(2)->width, 78);
  Send(bar, WM_MOUSEMOVE, 1);  // far left: held at the floor, 5 + 5, and squeezed against the left edge
  EXPECT_GE(fixture.Pane().Column(2)->Right(), 10);
  EXPECT_EQ(fixture.Pane().Column(2)->width, kColumnMinimumWidth);
  EXPECT_EQ(fixture.Pane().Column(1)->width, kColumnMinimumWidth);
  // Squeezing must leave no gap or overlap: each column starts one pixel after the right edge of
  // the one before it.
  for (int j = 1; j < 4; ++j)
    EXPECT_EQ(fixture.Pane().Column(j)->left, fixture.Pane().Column(j - 1)->Right() + 1);
  Send(bar, WM_MOUSEMOVE, 140);
  Send(bar, WM_LBUTTONUP, 140);
  // Only the last report is compared, and its column number is one-based. The width is read back
  // from the pane because the squeeze has shifted column 2's left side.
  EXPECT_EQ(observer->Take().back(), "0x80140007 3 " + std::to_string(fixture.Pane().Column(2)->width));
  observer->Release();
}

TEST(TitleBar, AMovedColumnIsReportedAndDroppedOnItselfCompletesTheSelection) {
  GridFixture fixture(10, 4);
  fixture.Grid().Options.ColumnMovesAllowed = true;
  auto* observer = new TableTest::RecordingObserver;
  observer->Watch(fixture.Grid());
  GridTitleBar& bar = fixture.Grid().TitleBar();
  Send(bar, WM_LBUTTONDOWN, 20);
  EXPECT_TRUE(bar.Moving());
  // x = 20 lies in the first column and 120 in the third, hence the one-based "1 3" in the single
  // expected report.
  Send(bar, WM_MOUSEMOVE, 120);
  Send(bar, WM_LBUTTONUP, 120);
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x8014000A 1 3"});
  // Empties the log of the drag, so the later comparison holds only what the second press causes.
  fixture.actions->Take();
  Send(bar, WM_LBUTTONDOWN, 70);
  // 70 and 75 fall in the same column, 51 to 101, so this release is a drop on itself: no move is
  // reported, and the selection comes before the click.
  Send(bar, WM_LBUTTONUP, 75);
  EXPECT_TRUE(observer->Take().empty());
  EXPECT_EQ(fixture.actions->Take(), (std::vector<std::string>{"sel 9 [2,1,11] 1", "click 9 0 2"}));
}

TEST(TitleBar, PressesRightOfTheColumnsClearTheSelection) {
  GridFixture fixture(10, 2);
  fixture.Grid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  GridTitleBar& bar = fixture.Grid().TitleBar();
  Send(bar, WM_LBUTTONDOWN, 200);
  EXPECT_EQ(fixture.RangeText(), "none");
  // The left press has emptied the selection, so it is set again; otherwise the right-button check
  // would pass without the bar doing anything.
  fixture.Grid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  Send(bar, WM_RBUTTONUP, 200);
  EXPECT_EQ(fixture.RangeText(), "none");
  Send(bar, WM_LBUTTONDBLCLK, 30);
  EXPECT_EQ(fixture.RangeText(), "rows 1-11 cols 1-2");
}

TEST(TitleBar, SelectedTitlesAreWhiteOnShadowAndWideTitlesFallBack) {
  GridFixture fixture(10, 3);
  GridControl& grid = fixture.Grid();
  grid.Pane().Column(1)->title = L"A title far too wide for its fifty pixels";
  grid.Selection()->Set({{1, 1}, {11, 1}, {1, 1}, {2, 1}});
  GridTitleBar& bar = grid.TitleBar();
  OWL::TScreenDC screen;
  // The bitmap is made from the screen DC because a new memory DC holds a single monochrome pixel,
  // which could not keep the colours tested below.
  OWL::TBitmap bitmap(screen, bar.Attr.W, bar.Attr.H);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  bar.DrawHeader(memory, OWL::TRect(0, 0, bar.Attr.W, bar.Attr.H));
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), face = ::GetSysColor(COLOR_BTNFACE);
  auto colours = [&](int left, int right) {
    std::set<COLORREF> seen;
    for (int x = left; x < right; ++x)
      for (int y = 1; y < bar.Attr.H - 1; ++y) seen.insert(static_cast<COLORREF>(memory.GetPixel(x, y)));
    return seen;
  };
  // Pixels 2 to 48 stay inside the first column, clear of its edge at 50. Finding no face colour
  // there shows that the shadow fills the whole background.
  const std::set<COLORREF> selected = colours(2, 49);
  EXPECT_TRUE(selected.count(shadow));
  EXPECT_TRUE(selected.count(RGB(255, 255, 255)));
  EXPECT_FALSE(selected.count(face));
  // The wide title is drawn from the cell's left edge and clipped to it.
  bool inkNearLeft = false;
  for (int x = 52; x < 56 && !inkNearLeft; ++x)
    for (int y = 1; y < bar.Attr.H - 1; ++y) inkNearLeft |= static_cast<COLORREF>(memory.GetPixel(x, y)) == RGB(0, 0, 0);
  EXPECT_TRUE(inkNearLeft);
  EXPECT_EQ(static_cast<COLORREF>(memory.GetPixel(101, 5)), shadow);  // its right edge line stays
}

}  // namespace
