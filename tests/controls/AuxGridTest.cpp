// The auxiliary grid on the virtual display over a small table: its layout, hiding columns,
// live resizing, in-place editing with the editor's keys, row selection with the left-hand
// keys (the key state injected), row moving, auto-scrolling, the header's context menu and
// the column menu (through the popup seam), and the check button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/auxgrid/GridControl.h"
#include "controls/auxgrid/GridPane.h"
#include "controls/auxgrid/GridParts.h"
#include "controls/auxgrid/GridTitleBar.h"
#include "controls/auxgrid/RowNumbersPane.h"
#include "platform/owl/Menu.h"
#include "tests/controls/ControlsTestSupport.h"

namespace {

using namespace AuxGrid;

constexpr int kGridId = 90;
constexpr int kRows = 40;

// "r<row>c<column>" in every cell; column 1 takes its choices from a list.
TextTable SmallTable() {
  TextTable table(kRows, 4);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < 4; ++column)
      table.SetText(row, column, L"r" + std::to_wstring(row) + L"c" + std::to_wstring(column));
  // The choices do not touch the texts already stored, so column 1 starts with texts that are not
  // in its own list.
  table.SetChoices(1, {L"low", L"mid", L"high"});
  return table;
}

// A frame with the grid as its child, shown and ready for messages. The frame is declared before
// the grid pointer because members are initialised in that order and the grid's constructor is
// given the frame's address. The pointer is not deleted here: an OWL parent window disposes of its
// children.
struct GridWindow {
  GridWindow() : grid(new GridControl(&frame, kGridId, 0, 0, 380, 280, SmallTable())) {
    // With their grid lines the columns take 81 + 61 + 71 + 61 = 274 pixels, which leaves room in
    // the 380 wide grid for the row numbers and the vertical bar.
    grid->AddColumn(L"Name", 0, 80);
    grid->AddColumn(L"Level", 1, 60);
    grid->AddColumn(L"Value", 2, 70);
    grid->AddColumn(L"A note that is long", 3, 60);
    frame.Create();
    // Lets the messages queued by the creation run before a test looks at the layout.
    OwlTest::PumpFor(30);
  }
  GridPane& Pane() const { return grid->Pane(); }
  HWND PaneHandle() const { return grid->Pane().GetHandle(); }
  std::vector<int> Lefts() const {
    std::vector<int> lefts;
    for (const Column& column : grid->GetColumns()) lefts.push_back(column.left);
    return lefts;
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int row = 0; row < kRows; ++row)
      if (grid->Selection().Test(row)) rows.push_back(row);
    return rows;
  }
  // The middle of a cell in the pane's client coordinates.
  OWL::TPoint CellPoint(int column, int row) const {
    OWL::TRect cell;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // cell has to be scrolled into view first.
    EXPECT_TRUE(Pane().CellRect(column, row, cell));
    return OWL::TPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  // The middle of a row, counted from the top row: with top row 3, row 5 lies two and a half row
  // heights down. It serves the row numbers as well, whose pane starts at the same height as the
  // cells.
  int RowY(int row) const { return (row - Pane().TopRow()) * Pane().RowHeight() + Pane().RowHeight() / 2; }

  OwlTest::TestFrame frame;
  GridControl* grid;
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A click as the system delivers it: the release goes to the window that took the capture.
void SendClick(HWND window, int x, int y) {
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  // Asked for after the press, since handling the press is what takes the capture.
  HWND target = ::GetCapture() ? ::GetCapture() : window;
  // Mouse positions are relative to the window that receives the message, so the point is
  // converted when the release goes to a different one.
  POINT at{x, y};
  ::MapWindowPoints(window, target, &at, 1);
  ::SendMessageW(target, WM_LBUTTONUP, 0, At(at.x, at.y));
}

// The popup seam for a test: each menu shown is recorded as its items ("+" before a checked
// one, "-" before the others), and the chosen command is the answer.
class ScriptedPopup {
 public:
  // Installs the recorder for the lifetime of the object and keeps the former function for the
  // destructor to put back. Copying is ruled out because each copy would restore it again.
  ScriptedPopup() : previous_(OWL::SetTrackPopupMenuFunction(&Track)) {}
  ~ScriptedPopup() { OWL::SetTrackPopupMenuFunction(previous_); }
  ScriptedPopup(const ScriptedPopup&) = delete;
  ScriptedPopup& operator=(const ScriptedPopup&) = delete;

  // Static because the seam takes a plain function, which has no object to write to. The values
  // therefore outlive a test, and a test sets the chosen command before it opens a menu.
  static inline std::vector<std::wstring> items;
  static inline UINT flags = 0;
  static inline UINT chosen = 0;

 private:
  // Stands in for the system's popup and returns at once, so the message that opens a menu also
  // carries out the command before it returns. The list is emptied first and thus describes the
  // latest menu alone.
  static BOOL Track(HMENU menu, UINT trackFlags, int, int, HWND, const TPMPARAMS*) {
    items.clear();
    flags = trackFlags;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      const bool checked = (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
      items.push_back(std::wstring(checked ? L"+" : L"-") + text);
    }
    // With TPM_RETURNCMD the system call returns the command's id, or 0 for a dismissed menu, and
    // this answer takes the same form.
    return static_cast<BOOL>(chosen);
  }

  OWL::TTrackPopupMenuFunction previous_;
};

TEST(AuxGrid, LaysOutTheTitleBarRowNumbersCellsAndScrollBars) {
  GridWindow w;
  TEXTMETRICW metrics{};
  HDC screen = ::GetDC(nullptr);
  // The height is measured with the stock font the title bar is expected to use. The old font goes
  // back into the screen's device context before that is released.
  HGDIOBJ old = ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT));
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(w.grid->TitleBar().GetClientRect().Height(), metrics.tmHeight + 3);
  // Window rectangles are in screen coordinates, so those of the sibling panes can be compared
  // directly.
  const OWL::TRect pane = w.Pane().GetWindowRect();
  const OWL::TRect title = w.grid->TitleBar().GetWindowRect();
  const OWL::TRect numbers = w.grid->RowNumbers().GetWindowRect();
  EXPECT_EQ(title.bottom, pane.top);
  EXPECT_EQ(title.left, pane.left);
  EXPECT_EQ(numbers.right, pane.left);
  EXPECT_EQ(numbers.top, pane.top);
  EXPECT_EQ(numbers.bottom, pane.bottom);
  // 40 rows do not fit: the vertical bar; 4 narrow columns do: no horizontal one.
  EXPECT_TRUE(w.grid->IsVerticalBarShown());
  EXPECT_FALSE(w.grid->IsHorizontalBarShown());
  // The width left beside the two panes is exactly the scroll bar's, so there is no gap or border
  // between them.
  EXPECT_EQ(w.grid->GetClientRect().right - pane.Width() - numbers.Width(), ::GetSystemMetrics(SM_CXVSCROLL));

  // Scrolling clamps to the last page and keeps rows in view.
  const int fit = w.Pane().RowsThatFit();
  w.grid->SetTopRow(1000);
  EXPECT_EQ(w.Pane().TopRow(), kRows - fit);
  // Row 3 lies above the page, so it becomes the top row.
  w.grid->EnsureRowVisible(3);
  EXPECT_EQ(w.Pane().TopRow(), 3);
  // The page shows rows 3 to 3 + fit - 1. This is the first row below it, so the grid scrolls by a
  // single row and not by a page.
  w.grid->EnsureRowVisible(3 + fit);
  EXPECT_EQ(w.Pane().TopRow(), 4);
  w.grid->SetTopRow(-5);
  EXPECT_EQ(w.Pane().TopRow(), 0);

  // Wide columns bring the horizontal bar.
  w.grid->AddColumn(L"Wide", 0, 400);
  EXPECT_TRUE(w.grid->IsHorizontalBarShown());
}

TEST(AuxGrid, HidingAColumnShiftsTheColumnsOnItsRightThroughTheColumnMenu) {
  GridWindow w;
  const std::vector<int> before = w.Lefts();
  ScriptedPopup popup;
  // The grid's own area: the corner above the row numbers.
  OWL::TPoint corner(3, 3);
  // WM_CONTEXTMENU carries screen coordinates.
  w.grid->ClientToScreen(corner);
  // The command is the id plus one, which keeps 0 free for a dismissed menu.
  ScriptedPopup::chosen = 2;  // column id 1
  ::SendMessageW(w.grid->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.grid->GetHandle()),
                 MAKELPARAM(corner.x, corner.y));
  // The items were recorded before the command took effect, so Level still has its check mark
  // although it is hidden by now.
  EXPECT_EQ(ScriptedPopup::items, (std::vector<std::wstring>{L"+Name", L"+Level", L"+Value", L"+A note that is long"}));
  EXPECT_TRUE(w.grid->GetColumns()[1].hidden);
  // Level was at 81 and drops to 80, the end of Name. The two on its right lose 61, its width and
  // grid line: 142 becomes 81 and 213 becomes 152.
  EXPECT_EQ(w.Lefts(), (std::vector<int>{0, 80, 81, 152}));
  EXPECT_EQ(w.Lefts()[2], before[2] - 61);

  ::SendMessageW(w.grid->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.grid->GetHandle()),
                 MAKELPARAM(corner.x, corner.y));
  EXPECT_EQ(ScriptedPopup::items[1], L"-Level");
  // The same command shows the column again. Its width was still the default, so the old layout
  // returns exactly.
  EXPECT_EQ(w.Lefts(), before);
}

TEST(AuxGrid, DraggingAColumnEdgeResizesLive) {
  GridWindow w;
  HWND title = w.grid->TitleBar().GetHandle();
  const int edge = w.grid->GetColumns()[0].Right();  // 80
  // The size cursor within 4 pixels of the edge, the arrow further away.
  struct Case {
    int x;
    const wchar_t* cursor;
  } cursors[] = {{edge - 4, IDC_SIZEWE}, {edge + 4, IDC_SIZEWE}, {edge - 6, IDC_ARROW}, {edge + 20, IDC_ARROW}};
  for (const Case& c : cursors) {
    SCOPED_TRACE(testing::Message() << "x " << c.x);
    OWL::TPoint at(c.x, 5);
    ::ClientToScreen(title, &at);
    // WM_SETCURSOR carries no position, so the pointer itself has to be at the tested place.
    ControlsTest::MovePointerTo(at.x, at.y);
    ::SendMessageW(title, WM_SETCURSOR, reinterpret_cast<WPARAM>(title), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The system's own cursors are shared, so loading one again gives the same handle and the two
    // can be compared.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor));
  }
  ControlsTest::MovePointerTo(5, 500);

  ::SendMessageW(title, WM_LBUTTONDOWN, MK_LBUTTON, At(edge + 2, 5));
  EXPECT_TRUE(w.grid->TitleBar().IsResizing());
  ::SendMessageW(title, WM_MOUSEMOVE, MK_LBUTTON, At(edge + 32, 5));
  // The press was 2 pixels right of the edge and that offset is kept through the drag: 80 + 32 - 2
  // = 110, not 112.
  EXPECT_EQ(w.grid->GetColumns()[0].width, 110);  // live, before the release
  EXPECT_EQ(w.Lefts(), (std::vector<int>{0, 111, 172, 243}));
  ::SendMessageW(title, WM_MOUSEMOVE, MK_LBUTTON, At(edge - 40, 5));
  EXPECT_EQ(w.grid->GetColumns()[0].width, 80);  // back to its default, no further
  ::SendMessageW(title, WM_MOUSEMOVE, MK_LBUTTON, At(edge + 12, 5));
  ::SendMessageW(title, WM_LBUTTONUP, 0, At(edge + 12, 5));
  EXPECT_FALSE(w.grid->TitleBar().IsResizing());
  // Measured from the press again, 80 + 12 - 2, although the drag had gone far to the left in
  // between.
  EXPECT_EQ(w.grid->GetColumns()[0].width, 90);

  // A column that does not stretch makes its stretchable neighbour on the left take it up.
  Column& level = const_cast<Column&>(w.grid->GetColumns()[1]);
  level.stretchable = false;
  const int levelEdge = level.Right();
  ::SendMessageW(title, WM_LBUTTONDOWN, MK_LBUTTON, At(levelEdge, 5));
  ::SendMessageW(title, WM_MOUSEMOVE, MK_LBUTTON, At(levelEdge + 15, 5));
  ::SendMessageW(title, WM_LBUTTONUP, 0, At(levelEdge + 15, 5));
  // The 15 pixels go to column 0, which was 90 wide after the first drag, and Level moves along at
  // its old width.
  EXPECT_EQ(w.grid->GetColumns()[0].width, 105);
  EXPECT_EQ(w.grid->GetColumns()[1].width, 60);

  // A double click on an edge marks the column.
  ::SendMessageW(title, WM_LBUTTONDBLCLK, MK_LBUTTON, At(w.grid->GetColumns()[2].Right(), 5));
  EXPECT_EQ(w.grid->GetColumns()[2].sizeState, 3);
}

// Types into the editor of the cell being edited and presses a key there.
void TypeAndPress(const GridWindow& w, const wchar_t* text, UINT key) {
  // The editor is found through the focus, so the edit must have begun before this is called.
  HWND editor = ::GetFocus();
  // A failure returns from this helper alone; the calling test goes on.
  ASSERT_TRUE(::IsChild(w.PaneHandle(), editor)) << "no editor has the focus";
  ::SetWindowTextW(editor, text);
  ::SendMessageW(editor, WM_KEYDOWN, key, 1);
  // A sent key press does not pass through TranslateMessage, so the character that would follow
  // Tab or Enter is sent by hand. It goes to the same handle even if the key has already ended
  // that edit.
  if (key == VK_TAB || key == VK_RETURN) ::SendMessageW(editor, WM_CHAR, key == VK_TAB ? L'\t' : L'\r', 1);
}

TEST(AuxGrid, TheEditorKeysStoreMoveAndEndTheEdit) {
  GridWindow w;
  HWND pane = w.PaneHandle();
  const OWL::TPoint name = w.CellPoint(0, 2);
  SendClick(pane, name.x, name.y);
  ASSERT_TRUE(w.Pane().IsEditing());
  EXPECT_EQ(w.Pane().EditedColumn(), 0);
  EXPECT_EQ(w.Pane().EditedRow(), 2);

  struct Step {
    const char* name;
    const wchar_t* typed;
    UINT key;
    int column, row;  // where the edit is afterwards, -1: ended
    // The column the key leaves, which is where the text has to be stored.
    int storedColumn;
    const wchar_t* stored;  // the table text of (storedColumn, 2) afterwards
  } steps[] = {
      {"Tab moves right", L"first", VK_TAB, 1, 2, 0, L"first"},
      {"Tab skips nothing", nullptr, VK_TAB, 2, 2, 1, L"r2c1"},
      {"Tab moves right again", L"third", VK_TAB, 3, 2, 2, L"third"},
      {"Tab in the last column ends", L"last", VK_TAB, -1, -1, 3, L"last"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Column 1 has a drop-down list, so no text is typed there. Its text r2c1 is not one of the
    // choices, and passing through with Tab must leave it as it is.
    if (s.typed) {
      TypeAndPress(w, s.typed, s.key);
    } else {
      ::SendMessageW(::GetFocus(), WM_KEYDOWN, s.key, 1);
    }
    EXPECT_EQ(w.Pane().IsEditing(), s.column >= 0);
    if (s.column >= 0) {
      EXPECT_EQ(w.Pane().EditedColumn(), s.column);
      EXPECT_EQ(w.Pane().EditedRow(), s.row);
    }
    EXPECT_EQ(w.grid->Table().Text(2, s.storedColumn), s.stored);
  }
  // When an edit ends by key, the focus goes back to the pane.
  EXPECT_EQ(::GetFocus(), pane);

  // Shift+Tab moves left, Enter and Down move down, Up moves up.
  OwlTest::HeldKeys keys;
  const OWL::TPoint value = w.CellPoint(2, 5);
  SendClick(pane, value.x, value.y);
  // Held after the click, so that Shift affects the Tab key alone, and released again before the
  // Enter below.
  keys.state[VK_SHIFT] = true;
  TypeAndPress(w, L"left", VK_TAB);
  keys.state.clear();
  EXPECT_EQ(w.Pane().EditedColumn(), 1);
  EXPECT_EQ(w.grid->Table().Text(5, 2), L"left");
  ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
  // The edit is in column 1 by now, so these keys go to a drop-down list. There too Down and Up
  // move to another row and do not step through the choices.
  EXPECT_EQ(w.Pane().EditedRow(), 6);
  ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(w.Pane().EditedRow(), 7);
  ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(w.Pane().EditedRow(), 6);

  // Escape ends without storing.
  const OWL::TPoint note = w.CellPoint(3, 4);
  // The edit in column 1 is still open; the click on another cell replaces it.
  SendClick(pane, note.x, note.y);
  TypeAndPress(w, L"discarded", VK_ESCAPE);
  EXPECT_FALSE(w.Pane().IsEditing());
  EXPECT_EQ(w.grid->Table().Text(4, 3), L"r4c3");

  // Down in the last row ends without moving.
  w.grid->SetTopRow(kRows);
  // Taken after the scroll: the top row is clamped to the last page, which brings the last row
  // into view.
  const OWL::TPoint last = w.CellPoint(0, kRows - 1);
  SendClick(pane, last.x, last.y);
  ASSERT_EQ(w.Pane().EditedRow(), kRows - 1);
  TypeAndPress(w, L"bottom", VK_DOWN);
  EXPECT_FALSE(w.Pane().IsEditing());
  // The text is stored even though there is no row to move to.
  EXPECT_EQ(w.grid->Table().Text(kRows - 1, 0), L"bottom");

  // Losing the focus stores and ends.
  SendClick(pane, last.x, last.y);
  ::SetWindowTextW(::GetFocus(), L"kept");
  ::SetFocus(w.frame.GetHandle());
  // SetFocus delivers the loss of focus before it returns, so no messages need to be pumped here.
  EXPECT_FALSE(w.Pane().IsEditing());
  EXPECT_EQ(w.grid->Table().Text(kRows - 1, 0), L"kept");
}

TEST(AuxGrid, AColumnWithChoicesIsEditedWithADropDownList) {
  GridWindow w;
  const OWL::TPoint level = w.CellPoint(1, 3);
  SendClick(w.PaneHandle(), level.x, level.y);
  // A drop-down list has no edit field of its own, so the focus is on the combo box itself.
  HWND list = ::GetFocus();
  wchar_t className[32] = {};
  ::GetClassNameW(list, className, 32);
  EXPECT_STREQ(className, L"ComboBox");
  // Its selection field and items take the cell's height, as the platform keeps them for a
  // combo box of that font and size.
  const int rowHeight = w.Pane().RowHeight();
  RECT placed{};
  ::GetWindowRect(list, &placed);
  // The platform may adjust the heights it is asked for, so the expected values come from a second
  // combo box with the same font, width and settings, not from fixed numbers.
  HWND reference = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0,
                                     placed.right - placed.left, 5 * rowHeight, w.PaneHandle(), nullptr, nullptr,
                                     nullptr);
  ::SendMessageW(reference, WM_SETFONT, reinterpret_cast<WPARAM>(w.grid->GetGridFont()), FALSE);
  ::SendMessageW(reference, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), rowHeight - 4);
  ::SendMessageW(reference, CB_SETITEMHEIGHT, 0, rowHeight);
  // Part -1 is the selection field and part 0 the items of the list.
  for (int part : {-1, 0}) {
    EXPECT_EQ(::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(part), 0),
              ::SendMessageW(reference, CB_GETITEMHEIGHT, static_cast<WPARAM>(part), 0))
        << "part " << part;
  }
  ::DestroyWindow(reference);
  RECT dropped{};
  ::SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  // This rectangle covers the selection field together with the opened list; with the field's
  // height alone the list would have no space to show the choices.
  EXPECT_GE(dropped.bottom - dropped.top, 3 * rowHeight) << "no room for the list";
  OWL::TRect cell;
  ASSERT_TRUE(w.Pane().CellRect(1, 3, cell));
  ::MapWindowPoints(nullptr, w.PaneHandle(), reinterpret_cast<POINT*>(&placed), 2);
  // The rectangle was in screen coordinates until the mapping above; the cell is in the pane's.
  EXPECT_EQ(OWL::TPoint(placed.left, placed.top), cell.TopLeft());
  EXPECT_EQ(placed.right - placed.left, cell.Width());
  ::SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
  ::SendMessageW(list, CB_SETCURSEL, 2, 0);
  ::SendMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
  // Index 2 in the list of choices. Enter stores its text and takes the edit on to the next row.
  EXPECT_EQ(w.grid->Table().Text(3, 1), L"high");
  EXPECT_EQ(w.Pane().EditedRow(), 4);
  // A protected column is not edited.
  const_cast<Column&>(w.grid->GetColumns()[2]).isProtected = true;
  const OWL::TPoint value = w.CellPoint(2, 6);
  SendClick(w.PaneHandle(), value.x, value.y);
  // The edit in row 4 was still open before this click, so it has ended and no new one has begun.
  EXPECT_FALSE(w.Pane().IsEditing());
}

TEST(AuxGrid, ShiftClicksSelectARangeWithTheLeftShiftKeyOnly) {
  GridWindow w;
  HWND numbers = w.grid->RowNumbers().GetHandle();
  OwlTest::HeldKeys keys;
  struct Case {
    const char* name;
    // Both the key of one side and the general key are held, as on a real keyboard. A check of
    // VK_SHIFT or VK_CONTROL alone could not tell the sides apart and would fail the cases for the
    // right-hand keys.
    std::vector<int> held;
    int row;
    std::vector<int> selected;
  } cases[] = {
      {"a plain click", {}, 2, {2}},
      {"left Shift: the range from the anchor", {VK_LSHIFT, VK_SHIFT}, 5, {2, 3, 4, 5}},
      {"right Shift: a plain click", {VK_RSHIFT, VK_SHIFT}, 7, {7}},
      {"left Control adds", {VK_LCONTROL, VK_CONTROL}, 9, {7, 9}},
      {"right Control: a plain click", {VK_RCONTROL, VK_CONTROL}, 4, {4}},
      {"left Shift from the new anchor", {VK_LSHIFT, VK_SHIFT}, 1, {1, 2, 3, 4}},
      {"left Control on a selected row takes it away", {VK_LCONTROL, VK_CONTROL}, 3, {1, 2, 4}},
  };
  // The cases build on each other, so their order matters. The plain click on 4 sets the anchor
  // from which the later Shift click on 1 selects 1 to 4, and the last case takes 3 out of that
  // range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row clicks are driven through the asynchronous key state, whereas Shift with Tab in the
    // editor uses the other one.
    keys.async.clear();
    for (int key : c.held) keys.async[key] = true;
    SendClick(numbers, 5, w.RowY(c.row));
    EXPECT_EQ(w.Selected(), c.selected);
  }
}

TEST(AuxGrid, RowDragsMoveTheRowsOnlyPastFourPixels) {
  GridWindow w;
  w.grid->SetRowSelectionMode(GridControl::kMoveRows);
  HWND numbers = w.grid->RowNumbers().GetHandle();
  const int rowHeight = w.Pane().RowHeight();
  const int y = w.RowY(2);
  ::SendMessageW(numbers, WM_LBUTTONDOWN, MK_LBUTTON, At(5, y));
  ::SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, At(5, y + 4));
  EXPECT_FALSE(w.grid->RowNumbers().IsDraggingRows());
  ::SendMessageW(numbers, WM_LBUTTONUP, 0, At(5, y + 4));
  EXPECT_EQ(w.grid->Table().Text(2, 0), L"r2c0");
  // A press and release without a drag counts as a click and selects the row.
  EXPECT_EQ(w.Selected(), std::vector<int>{2});

  // Down past the boundary under row 5: the row goes in front of row 6.
  ::SendMessageW(numbers, WM_LBUTTONDOWN, MK_LBUTTON, At(5, y));
  ::SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, At(5, y + 5));
  EXPECT_TRUE(w.grid->RowNumbers().IsDraggingRows());
  ::SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, At(5, w.RowY(5) + rowHeight / 2 - 1));
  // The point is in the lower half of row 5, so the drop goes below it, in front of row 6.
  EXPECT_EQ(w.grid->RowNumbers().DropRow(), 6);
  ::SendMessageW(numbers, WM_LBUTTONUP, 0, At(5, w.RowY(5) + rowHeight / 2 - 1));
  std::wstring order;
  // The second character of r2c0 is the row's old number, a single digit for these seven rows.
  for (int row = 0; row < 7; ++row) order += w.grid->Table().Text(row, 0).substr(1, 1);
  EXPECT_EQ(order, L"0134526");
  // The selection follows the row: dropped in front of 6 and taken out above it, the row ends at 6
  // - 1 = 5.
  EXPECT_EQ(w.Selected(), std::vector<int>{5});
}

TEST(AuxGrid, DraggingBelowThePaneScrollsARowEvery100Ms) {
  GridWindow w;
  HWND numbers = w.grid->RowNumbers().GetHandle();
  const int fit = w.Pane().RowsThatFit();
  const int below = w.grid->RowNumbers().GetClientRect().Height() + 10;
  ::SendMessageW(numbers, WM_LBUTTONDOWN, MK_LBUTTON, At(5, w.RowY(fit - 1)));
  ::SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, At(5, below));
  EXPECT_TRUE(w.grid->RowNumbers().IsAutoScrolling());
  // The elapsed time is measured because pumping can take longer than asked for.
  const DWORD start = ::GetTickCount();
  OwlTest::PumpFor(1000);
  const int ticks = static_cast<int>((::GetTickCount() - start) / 100);
  // Each tick takes the selection one row further and keeps its end row in view.
  const int top = w.Pane().TopRow();
  // Timer messages have low priority and are merged when they pile up, so the lower bound is
  // loose: 10 periods must give at least 3 rows, and at most 11.
  EXPECT_GE(top, std::max(ticks / 3, 2));
  EXPECT_LE(top, ticks + 1);
  // The row where the press began stays the other end of the selection while the pane scrolls.
  EXPECT_EQ(w.Selected().front(), fit - 1);
  EXPECT_EQ(w.Selected().back(), top + fit - 1);

  // Back inside, the scrolling stops.
  const int inside = top + fit - 2;
  ::SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, At(5, w.RowY(inside)));
  EXPECT_FALSE(w.grid->RowNumbers().IsAutoScrolling());
  OwlTest::PumpFor(300);
  // Three periods pass without a further row.
  EXPECT_EQ(w.Pane().TopRow(), top);
  ::SendMessageW(numbers, WM_LBUTTONUP, 0, At(5, w.RowY(inside)));
  // The end of the selection follows the pointer back up to the row under it.
  EXPECT_EQ(w.Selected().back(), inside);
}

TEST(AuxGrid, TheHeaderContextMenuSortsAndProtects) {
  GridWindow w;
  // Refers to an element of the grid's own columns, so later checks see what the commands change.
  // It holds as long as no column is added or moved.
  Column& value = const_cast<Column&>(w.grid->GetColumns()[2]);
  value.protectable = true;
  ScriptedPopup popup;
  HWND title = w.grid->TitleBar().GetHandle();
  OWL::TPoint header(value.left + 10, 5);
  ::ClientToScreen(title, &header);
  auto openMenu = [&](UINT command) {
    ScriptedPopup::chosen = command;
    ::SendMessageW(title, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(title), MAKELPARAM(header.x, header.y));
  };
  // Sorts after every text that begins with r, so it has to come first in descending order.
  w.grid->Table().SetText(0, 2, L"zz");
  openMenu(GridTitleBar::kSortDescending);
  // Shows the state before the command: a column starts out as ascending, and the check mark
  // changes with the next menu.
  EXPECT_EQ(ScriptedPopup::items, (std::vector<std::wstring>{L"+Sort Ascending", L"-Sort Desending", L"-Protect"}));
  EXPECT_TRUE(ScriptedPopup::flags & TPM_RETURNCMD);
  EXPECT_FALSE(value.ascending);
  EXPECT_EQ(w.grid->Table().Text(0, 2), L"zz");
  EXPECT_EQ(w.grid->Table().Text(1, 2), L"r9c2");  // as texts: r9 > r39 > ... > r10 > r1

  openMenu(GridTitleBar::kSortAscending);
  // Recorded before this command switched the order back, so it still shows the descending sort
  // from the step above.
  EXPECT_EQ(ScriptedPopup::items[1], L"+Sort Desending");
  EXPECT_TRUE(value.ascending);
  // r0c2 was overwritten by zz, and among the others r10c2 comes before r1c2 because 0 sorts
  // before c.
  EXPECT_EQ(w.grid->Table().Text(0, 2), L"r10c2");

  openMenu(GridTitleBar::kProtect);
  EXPECT_TRUE(value.isProtected);
  openMenu(0);  // dismissed
  // The mark shows the protection set by the previous command; dismissing this menu leaves it in
  // place.
  EXPECT_EQ(ScriptedPopup::items[2], L"+Protect");
  EXPECT_TRUE(value.isProtected);
}

TEST(AuxGrid, TheCheckButtonTogglesOnAClickAndNotifiesItsOwner) {
  // Records the id from each toggle notification that arrives as a command, then passes the
  // command on to the frame's normal handling.
  struct Owner : OwlTest::TestFrame {
    LRESULT EvCommand(UINT id, HWND control, UINT code) override {
      if (code == CheckButton::kCheckToggledCode) toggles.push_back(id);
      return TestFrame::EvCommand(id, control, code);
    }
    std::vector<UINT> toggles;
  } owner;
  auto* check = new CheckButton(&owner, 91, 10, 10, 16, 16);
  ASSERT_TRUE(owner.Create());
  ::SetForegroundWindow(owner.GetHandle());
  OWL::TPoint centre(8, 8);
  // The middle of the 16 by 16 button, converted because the pointer is placed in screen
  // coordinates.
  check->ClientToScreen(centre);
  ControlsTest::MovePointerTo(centre.x, centre.y);
  // Mouse input goes through the system here and not as sent messages, so the system decides which
  // window gets the press and the release.
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_EQ(owner.toggles, std::vector<UINT>{91});
  // Released outside: no click.
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  // 100 pixels to the right is well outside the button, while the press was inside it.
  ControlsTest::MovePointerTo(centre.x + 100, centre.y);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
  // Still checked from the first click: a second toggle would have cleared it and added another
  // notification.
  EXPECT_TRUE(check->IsChecked());
  EXPECT_EQ(owner.toggles.size(), 1u);
  ControlsTest::MovePointerTo(5, 500);
}

}  // namespace
