// The context menus of the row numbers, the column titles and the cells: the row-menu
// provider's entries through the popup seam, a choice reported as a menu-entry cell action,
// and no menu without a provider, without entries, without a selection or below the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/owl/Menu.h"
#include "platform/zef/HostString.h"
#include "tableview/GridChildren.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TableTest::GridFixture;
using TableTest::kColumnWidth;

// Answers with a fixed list of entries and notes the cell of each GetEntryCount call as
// "row,column" in absolute indices, where row 0 is the title and column 0 the row numbers.
class FakeRowMenu final : public MVN::SimpleUnknownImp1<ITableRowMenuProvider> {
 public:
  // The object is a plain member of the test class, so it holds one reference of its own; balanced
  // AddRef and Release calls by the grid then never bring the count to zero.
  FakeRowMenu() { AddRef(); }
  HRESULT STDMETHODCALLTYPE GetEntryCount(ULONG, int row, int column, ULONG* count) override {
    asked.push_back(std::to_string(row) + "," + std::to_string(column));
    *count = static_cast<ULONG>(entries.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEntryText(ULONG, int, int, ULONG entry, MVN::IMVNString** text) override {
    auto* made = new ZefStandIn::HostString(entries.at(entry));
    // The reference added here belongs to the caller, as COM asks for an interface returned
    // through an out parameter.
    made->AddRef();
    *text = made;
    return S_OK;
  }
  std::vector<std::wstring> entries{L"Mark beat", L"Unmark beat"};
  std::vector<std::string> asked;
};

// A copy of what one popup contained, so that the tests can look at it after the menu itself is
// gone.
struct Shown {
  std::vector<std::string> items;  // "id text"
  UINT flags;
  HWND owner;
};
std::vector<Shown> shown;
// The command id RecordTrack returns as the user's pick. Ids start at 1, since 0 is what
// TrackPopupMenu returns under TPM_RETURNCMD when nothing is chosen.
UINT choice = 0;

// Takes the place of the real popup call, which would run a modal loop and wait for a user. It
// reads the items while the menu exists and returns at once.
BOOL RecordTrack(HMENU menu, UINT flags, int, int, HWND owner, const TPMPARAMS*) {
  Shown s{{}, flags, owner};
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    // Narrowing unit by unit is enough here because the entry texts are plain ASCII.
    const std::wstring wide(text);
    s.items.push_back(std::to_string(::GetMenuItemID(menu, i)) + " " + std::string(wide.begin(), wide.end()));
  }
  shown.push_back(s);
  return static_cast<BOOL>(choice);
}

class ContextMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    choice = 0;
    // The popup function is shared by the whole process, so the previous one is kept and put back
    // in TearDown.
    previous = OWL::SetTrackPopupMenuFunction(RecordTrack);
    fixture.Grid().Attach(fixture.table, fixture.table, fixture.actions, &provider, kMainGridFlag);
    // Drops the reports made while the grid was set up, so each test sees just its own.
    fixture.actions->Take();
  }
  void TearDown() override {
    OWL::SetTrackPopupMenuFunction(previous);
    // The provider is declared after the fixture and so destroyed before it; attaching null here
    // keeps the grid from holding a pointer to a dead object.
    fixture.Grid().Attach(fixture.table, fixture.table, fixture.actions, nullptr, kMainGridFlag);
  }
  void RightClick(OWL::TWindow& window, int x, int y) {
    ::SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Take empties the list, so other kinds of report are thrown away by this call as well.
  std::vector<std::string> MenuActions() {
    std::vector<std::string> out;
    for (const std::string& call : fixture.actions->Take())
      if (call.rfind("action ", 0) == 0) out.push_back(call);
    return out;
  }

  OWL::TTrackPopupMenuFunction previous = nullptr;
  GridFixture fixture{5, 3};
  FakeRowMenu provider;
};

TEST_F(ContextMenus, RowNumbersListTheEntriesAndReportTheChoice) {
  choice = 2;
  RightClick(fixture.Grid().RowNumbers(), 5, 2 * kRowHeight + 3);  // the third data row
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].items, (std::vector<std::string>{"1 Mark beat", "2 Unmark beat"}));
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY));
  EXPECT_EQ(shown[0].owner, fixture.Grid().GetHandle());
  EXPECT_EQ(provider.asked, std::vector<std::string>{"3,0"});  // the row-number cell of row 3
  // The last three numbers are row, column and entry index. The index is the command id less one,
  // so id 2 is entry 1, "Unmark beat".
  EXPECT_EQ(MenuActions(), std::vector<std::string>{"action 8 2 3 0 1"});
}

TEST_F(ContextMenus, NoChoiceReportsNothingAndBelowTheRowsNoMenu) {
  RightClick(fixture.Grid().RowNumbers(), 5, 1 * kRowHeight + 3);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(MenuActions().empty());
  // Rows 0 to 4 end at 5 * kRowHeight, so this point is 3 pixels past the last one.
  RightClick(fixture.Grid().RowNumbers(), 5, 5 * kRowHeight + 3);  // below the five rows
  RightClick(fixture.Grid().Pane(), kColumnWidth * 3 + 20, 2);      // right of the columns
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ContextMenus, NoneWithoutAProviderOrWithoutEntries) {
  provider.entries.clear();
  RightClick(fixture.Grid().Pane(), 10, 3);
  EXPECT_TRUE(shown.empty());
  fixture.Grid().Attach(fixture.table, fixture.table, fixture.actions, nullptr, kMainGridFlag);
  provider.entries = {L"One"};
  RightClick(fixture.Grid().Pane(), 10, 3);
  RightClick(fixture.Grid().RowNumbers(), 5, 3);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ContextMenus, ThePaneOffersTheMenuOfTheSelectionsFirstCell) {
  choice = 1;
  // No range is set beforehand: the press itself selects the cell, and the menu then asks for that
  // selection. Data row 1 and column 1 are absolute row 2 and column 2.
  RightClick(fixture.Grid().Pane(), kColumnWidth + 10, kRowHeight + 3);  // data row 1, column 1
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(provider.asked, std::vector<std::string>{"2,2"});
  EXPECT_EQ(MenuActions(), std::vector<std::string>{"action 8 2 2 2 0"});
  // Without a valid selection, none.
  fixture.Grid().Selection()->Clear();
  ::SendMessageW(fixture.Grid().Pane(), WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
  // A point of (-1, -1) is how Windows marks a menu asked for by keyboard, so the cell can come
  // from the selection alone.
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ContextMenus, TheTitleBarOffersTheMenuOfTheColumnUnderTheCursor) {
  choice = 2;
  GridTitleBar& titles = fixture.Grid().TitleBar();
  // The title bar finds its column from the cursor position, so the real cursor is moved there.
  // With columns of 50 and a separator each, x = 110 lies in the third one, which starts at 102.
  POINT p = {2 * kColumnWidth + 10, 3};  // the third column
  ::ClientToScreen(titles.GetHandle(), &p);
  ::SetCursorPos(p.x, p.y);
  ::SendMessageW(titles, WM_CONTEXTMENU, 0, MAKELPARAM(0, 0));  // the message's point is not used
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(provider.asked, std::vector<std::string>{"0,3"});  // the title cell of column 3
  EXPECT_EQ(MenuActions(), std::vector<std::string>{"action 8 2 0 3 1"});
}

}  // namespace
