// In-place editing on a grid in an active test window over a fake table with edit flags: when
// an editor starts, its start keys, commit by Return, Tab and focus loss, Escape reporting
// the cell's old text, channel cells editing with a drop-down list, a column resize moving the
// editor, a selection change discarding the edit, and many cycles leaving nothing behind.
#include <gtest/gtest.h>

#include "tableview/GridEditing.h"
#include "tableview/GridSelection.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;

// Cell flags that the tests put into the fake table, keyed by absolute row and column.
constexpr ULONG kTextCell = 0x2, kDoubleClickCell = 0x4, kChannelCell = 0x8, kPlaceholderCell = 0x80;

class InPlaceEditTest : public ::testing::Test {
 protected:
  // The frame is made the active window so that the editor can really hold the keyboard focus,
  // which the focus-loss test asserts.
  InPlaceEditTest() : fixture(5, 3) {
    ::SetForegroundWindow(fixture.frame.GetHandle());
    ::SetActiveWindow(fixture.frame.GetHandle());
    fixture.Grid().Options.TextEditorForAll = true;
    // Absolute cell 2,2 is the one that Press(1, 1) and BeginEdit(1, 1, ...) address, since those
    // count data rows and columns from 0.
    fixture.table->flags[{2, 2}] = kTextCell;
    // Counted before any edit, so ExpectIdle can notice an editor window left among the pane's
    // children.
    baseline = fixture.Pane().GetChildren().size();
  }
  GridPane& Pane() { return fixture.Pane(); }
  // Null when nothing is being edited, and also when the editor is of another class, such as the
  // drop-down list of a channel cell.
  GridEditCtrl* Edit() { return dynamic_cast<GridEditCtrl*>(Pane().Editor()); }
  // A press on the cell of data row r, data column c.
  void Press(int r, int c, UINT message = WM_LBUTTONDOWN) {
    OWL::TRect rect;
    ASSERT_TRUE(Pane().GetCellRect(r, c, rect));
    ::SendMessageW(Pane().GetHandle(), message, 0, MAKELPARAM(rect.left + 3, rect.top + 3));
  }
  // Sends only the key-down. No message loop translates it, so no WM_CHAR follows, and the tab
  // character needs a message of its own in the focus test.
  void Key(HWND window, UINT key) { ::SendMessageW(window, WM_KEYDOWN, key, 0); }
  // Empties the recorder and keeps the entries that begin with "edit", so selection reports are
  // dropped and the next call sees only newer edits.
  std::vector<std::string> Edits() {
    std::vector<std::string> edits;
    for (const std::string& call : fixture.actions->Take())
      if (call.rfind("edit", 0) == 0) edits.push_back(call);
    return edits;
  }
  // Nothing of an edit is left: no editor, alias or control class.
  void ExpectIdle() {
    EXPECT_FALSE(Pane().IsEditing());
    EXPECT_EQ(Pane().Editor(), nullptr);
    EXPECT_EQ(Pane().ControlClass(), nullptr);
    EXPECT_EQ(Pane().GetChildren().size(), baseline);
  }

  GridFixture fixture;
  size_t baseline = 0;
};

TEST_F(InPlaceEditTest, APressOnATextCellStartsAnEditOnlyWithTheTextEditorOption) {
  Press(1, 1);  // data row 1, data column 1: cell (2, 2)
  ASSERT_TRUE(Pane().IsEditing());
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(Edit()->GetText(), L"2,2");
  // Ends the first edit, so that ExpectIdle below judges the second press alone.
  Pane().DiscardEdit();
  fixture.Grid().Options.TextEditorForAll = false;
  Press(1, 1);
  ExpectIdle();
}

TEST_F(InPlaceEditTest, StartKeysPutTheirCharacterWithTheCaretAfterIt) {
  struct Case {
    UINT key;
    const wchar_t* text;
  };
  // These are key codes, not characters: 'A' is the letter key and, with Shift not held, types a
  // small a.
  const Case cases[] = {{'A', L"a"}, {VK_NUMPAD5, L"5"}, {VK_OEM_MINUS, L"-"}, {VK_OEM_PERIOD, L"."}, {VK_F2, L"2,2"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Pane().BeginEdit(1, 1, c.key));
    EXPECT_EQ(Edit()->GetText(), c.text);
    int start = -1, end = -1;
    Edit()->GetSelection(start, end);
    if (c.key == VK_F2) {
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, 3);  // no start key: the old text, all selected
    } else {
      EXPECT_EQ(start, 1);
      EXPECT_EQ(end, 1);
    }
    // The next key needs a fresh edit. Otherwise it would meet the text and selection of this one.
    Pane().DiscardEdit();
  }
  ExpectIdle();
}

TEST_F(InPlaceEditTest, ReturnAndTabCommitEscapeReportsTheOldText) {
  for (UINT key : {VK_RETURN, VK_TAB}) {
    ASSERT_TRUE(Pane().BeginEdit(1, 1, 0));
    Edit()->SetText(L"new");
    Key(Edit()->GetHandle(), key);
    // One report per commit: the cell 2,2 and the new text.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"edit 8 2 2 'new'"})) << key;
    ExpectIdle();
  }
  ASSERT_TRUE(Pane().BeginEdit(1, 1, 0));
  Edit()->SetText(L"typed");
  Key(Edit()->GetHandle(), VK_ESCAPE);
  // Escape is not silent: it reports the cell's old text, so "typed" never reaches the handler.
  // DiscardEdit and a selection change, by contrast, drop the edit without a report.
  EXPECT_EQ(Edits(), (std::vector<std::string>{"edit 8 2 2 '2,2'"}));
  ExpectIdle();
}

TEST_F(InPlaceEditTest, LosingTheFocusCommitsAndATabCharacterIsNotInserted) {
  ASSERT_TRUE(Pane().BeginEdit(1, 1, 0));
  Edit()->SetText(L"x");
  ::SendMessageW(Edit()->GetHandle(), WM_CHAR, L'\t', 0);
  EXPECT_EQ(Edit()->GetText(), L"x");
  // The focus must be in the editor first, or giving it to the pane would take nothing away and
  // prove nothing.
  ASSERT_EQ(::GetFocus(), Edit()->GetHandle());
  Pane().SetFocus();
  EXPECT_EQ(Edits(), (std::vector<std::string>{"edit 8 2 2 'x'"}));
  ExpectIdle();
}

TEST_F(InPlaceEditTest, APlaceholderCellStartsEmpty) {
  fixture.table->flags[{3, 1}] = kPlaceholderCell;
  ASSERT_TRUE(Pane().BeginEdit(2, 0, 0));
  EXPECT_EQ(Edit()->GetText(), L"");
  Key(Edit()->GetHandle(), VK_ESCAPE);
  // The old text reported for a placeholder cell is the empty string the editor started with.
  EXPECT_EQ(Edits(), (std::vector<std::string>{"edit 8 3 1 ''"}));
}

TEST_F(InPlaceEditTest, AChannelCellEditsWithAListOfTheChannelTitles) {
  // Switched off to show that a channel cell starts its editor without the option that text cells
  // need.
  fixture.Grid().Options.TextEditorForAll = false;
  // Given out of order on purpose: the list must follow the channel numbers, 0, 1, 2.
  fixture.Grid().ChannelTitles = {{2, L"Flow"}, {0, L"Pressure"}, {1, L"ECG"}};
  fixture.table->flags[{1, 3}] = kChannelCell;
  // The cell stores a channel number as text, not a title.
  fixture.table->texts[{1, 3}] = L"1";
  Press(0, 2);
  auto* combo = dynamic_cast<StringComboBox*>(Pane().Editor());
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->SendMessage(CB_GETCOUNT), 3);
  const wchar_t* expected[] = {L"Pressure", L"ECG", L"Flow"};
  for (int i = 0; i < 3; ++i) {
    wchar_t text[32] = {};
    // CB_GETLBTEXT takes no buffer size, so `text` must be large enough for the longest title.
    combo->SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, expected[i]);
  }
  OWL::TRect cell, dropped;
  ASSERT_TRUE(Pane().GetCellRect(0, 2, cell));
  // This rectangle comes in screen coordinates, so the cell's is mapped to the screen before they
  // are compared.
  combo->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  ::MapWindowPoints(Pane().GetHandle(), nullptr, reinterpret_cast<POINT*>(&cell), 2);
  // The list drops well below the cell (Wine keeps part of the four item heights for the field).
  EXPECT_GE(dropped.bottom - cell.bottom, 2 * cell.Height());
  // Entry 2 is "Flow", channel 2. What gets reported is the number '2', not the title.
  combo->SetSelIndex(2);
  Key(combo->GetHandle(), VK_RETURN);
  EXPECT_EQ(Edits(), (std::vector<std::string>{"edit 8 1 3 '2'"}));
  ExpectIdle();
}

TEST_F(InPlaceEditTest, ADoubleClickOnADoubleClickCellStartsAnEdit) {
  fixture.table->flags[{3, 3}] = kDoubleClickCell;
  // The double-click message is sent alone, without the press that precedes it in real use.
  Press(2, 2, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(Pane().IsEditing());
  EXPECT_EQ(Edit()->GetText(), L"3,3");
  Pane().DiscardEdit();
}

TEST_F(InPlaceEditTest, AColumnResizeMovesTheEditor) {
  ASSERT_TRUE(Pane().BeginEdit(1, 1, 0));
  const int before = Edit()->GetWindowRect().left;
  Pane().ArmColumnResize();
  // Widening column 0 by 20 pushes column 1, where the editor sits, 20 to the right. The move is
  // made between ArmColumnResize and EndColumnResize, and the editor's place is checked after
  // both.
  Pane().SetColumnRight(0, Pane().Column(0)->Right() + 20);
  Pane().EndColumnResize(0);
  EXPECT_EQ(Edit()->GetWindowRect().left, before + 20);
  Pane().DiscardEdit();
}

TEST_F(InPlaceEditTest, ASelectionChangeDiscardsTheEditWithoutAReport) {
  ASSERT_TRUE(Pane().BeginEdit(1, 1, 0));
  Edit()->SetText(L"lost");
  // Selects rows 1 and 2 of column 1, away from the edited cell 2,2.
  fixture.Grid().Selection()->Set({{1, 1}, {3, 1}, {1, 1}, {2, 1}});
  EXPECT_TRUE(Edits().empty());
  ExpectIdle();
}

TEST_F(InPlaceEditTest, AHundredCyclesLeaveNothingBehind) {
  for (int i = 0; i < 100; ++i) {
    Press(1, 1);
    ASSERT_TRUE(Pane().IsEditing()) << i;
    // Takes turns through four ways to end an edit: commit by Return, Escape, focus loss and a
    // selection change, 25 times each.
    switch (i % 4) {
      case 0:
        Key(Edit()->GetHandle(), VK_RETURN);
        break;
      case 1:
        Key(Edit()->GetHandle(), VK_ESCAPE);
        break;
      case 2:
        Pane().SetFocus();
        break;
      default:
        // Clearing the selection made by the press is already a change. The Set after it leaves
        // cell 1,1 selected, so the next press on 2,2 starts from another cell.
        fixture.Grid().Selection()->Clear();
        fixture.Grid().Selection()->Set({{1, 1}, {2, 1}, {1, 1}, {2, 1}});
        break;
    }
    // Checked in every cycle, so a leftover shows up in the cycle that caused it instead of adding
    // up unseen.
    ExpectIdle();
  }
}

}  // namespace
