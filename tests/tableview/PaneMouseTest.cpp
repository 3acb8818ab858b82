// Mouse selection on the cell pane by real mouse messages, with the modifier keys set through
// the framework's input seam.
#include <gtest/gtest.h>

#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;

// SendMessage runs the window procedure before it returns, so the result can be checked on the
// next line. The word parameter is 0, so the messages carry no key or button state; the tests set
// that through HeldKeys.
void Send(OWL::TWindow& window, UINT message, int x, int y) { ::SendMessageW(window, message, 0, MAKELPARAM(x, y)); }

// A point inside data row r (0-based) and pane column c (columns of 50 + 1).
int X(int c) { return c * 51 + 20; }
// The pane has no title row of its own: row 0 starts at y 0, so Y(3) lies five pixels into the
// fourth data row.
int Y(int r) { return r * kRowHeight + 5; }

// The points are 0-based, the ranges and reports 1-based with an exclusive end: X(2), Y(3) is row
// 4, column 3, read back as "rows 4-5 cols 3-4". The report puts the column first, then its rows:
// [3,4,5].
TEST(PaneMouse, APressAndReleaseSelectAndReportTheCell) {
  OwlTest::HeldKeys keys;
  GridFixture fixture(10, 4);
  GridPane& pane = fixture.Pane();
  // Throws away the reports made while the fixture was set up, so the later comparison holds just
  // this click.
  fixture.actions->Take();
  Send(pane, WM_LBUTTONDOWN, X(2), Y(3));
  Send(pane, WM_LBUTTONUP, X(2), Y(3));
  EXPECT_EQ(fixture.RangeText(), "rows 4-5 cols 3-4");
  EXPECT_EQ(fixture.actions->Take(), (std::vector<std::string>{"sel 9 [3,4,5] 1", "click 9 4 3"}));
  keys.async[VK_RSHIFT] = true;  // the right Shift key does not extend
  Send(pane, WM_LBUTTONDOWN, X(0), Y(0));
  EXPECT_EQ(fixture.RangeText(), "rows 1-2 cols 1-2");
  keys.async[VK_LSHIFT] = true;
  // The anchor is the last plain press, row 1 and column 1. Extending to row 3 and column 3 gives
  // the exclusive ends 4 and 4.
  Send(pane, WM_LBUTTONDOWN, X(2), Y(2));
  EXPECT_EQ(fixture.RangeText(), "rows 1-4 cols 1-4");
}

// With three rows Y(3) is the first row below the data. With two columns the cells end at 2 x 51 =
// 102, and X(2) is 122. The range is set again before each press, so both buttons are seen to
// clear it.
TEST(PaneMouse, PressesBelowTheRowsOrRightOfTheColumnsClear) {
  GridFixture fixture(3, 2);
  GridPane& pane = fixture.Pane();
  for (OWL::TPoint point : {OWL::TPoint(X(0), Y(3)), OWL::TPoint(X(2), Y(0))}) {
    fixture.Grid().Selection()->Set({{1, 1}, {2, 1}, {1, 1}, {2, 1}});
    Send(pane, WM_LBUTTONDOWN, point.x, point.y);
    EXPECT_EQ(fixture.RangeText(), "none");
    fixture.Grid().Selection()->Set({{1, 1}, {2, 1}, {1, 1}, {2, 1}});
    Send(pane, WM_RBUTTONDOWN, point.x, point.y);
    EXPECT_EQ(fixture.RangeText(), "none");
  }
}

TEST(PaneMouse, ADragStretchesTheRangeAndScrollsDownPastTheVisibleRows) {
  OwlTest::HeldKeys keys;
  GridFixture fixture(100, 4);
  GridPane& pane = fixture.Pane();
  Send(pane, WM_LBUTTONDOWN, X(1), Y(2));
  // The move message says nothing about the button, so the pane takes the drag as going on from
  // this key state.
  keys.async[VK_LBUTTON] = true;
  Send(pane, WM_MOUSEMOVE, X(2), Y(5));
  EXPECT_EQ(fixture.RangeText(), "rows 3-7 cols 2-4");
  // Two pixels below the last fully visible row; one move there scrolls by one row.
  const int below = pane.FullyVisibleRows() * kRowHeight + 2;
  Send(pane, WM_MOUSEMOVE, X(2), below);
  EXPECT_EQ(pane.TopRow(), 1);
  keys.async.clear();
  Send(pane, WM_MOUSEMOVE, X(3), Y(1));  // the button is up: nothing
  EXPECT_EQ(pane.TopRow(), 1);
}

TEST(PaneMouse, DoubleAndRightClicksReportTheirKinds) {
  GridFixture fixture(10, 4);
  GridPane& pane = fixture.Pane();
  fixture.actions->Take();
  Send(pane, WM_LBUTTONDBLCLK, X(1), Y(1));
  Send(pane, WM_RBUTTONDOWN, X(3), Y(4));
  Send(pane, WM_RBUTTONUP, X(3), Y(4));
  EXPECT_EQ(fixture.actions->Take(),
            (std::vector<std::string>{"sel 8 [2,2,3] 1", "click 10 2 2", "sel 9 [4,5,6] 1", "click 12 5 4"}));
}

// The drag runs from column 2 to column 3, yet the range covers columns 1 to 3, and the report
// holds one [column, first, end] group for each column.
TEST(PaneMouse, InRowModeThePaneSelectsWholeRowsAsTheRowNumbersDo) {
  OwlTest::HeldKeys keys;
  GridFixture fixture(10, 3, true);
  GridPane& pane = fixture.Pane();
  Send(pane, WM_LBUTTONDOWN, X(1), Y(2));
  keys.async[VK_LBUTTON] = true;
  Send(pane, WM_MOUSEMOVE, X(2), Y(4));
  keys.async.clear();
  // Drops what the press and the move reported. What is left shows that the release reports the
  // selection and, in row mode, no click.
  fixture.actions->Take();
  Send(pane, WM_LBUTTONUP, X(2), Y(4));
  EXPECT_EQ(fixture.RangeText(), "rows 3-6 cols 1-4");
  EXPECT_EQ(fixture.actions->Take(), std::vector<std::string>{"sel 8 [1,3,6][2,3,6][3,3,6] 3"});
}

}  // namespace
