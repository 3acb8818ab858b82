// One dialog with the periphery of the control library (a heading combo box, a check-list
// combo box, a bit-set list edit and an auxiliary grid over a small table), each driven with
// real input; the grid's header menu is the system's real popup, chosen from with real keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/BitsetListEdit.h"
#include "controls/CheckComboBox.h"
#include "controls/HeadingComboBox.h"
#include "controls/auxgrid/GridControl.h"
#include "controls/auxgrid/GridPane.h"
#include "controls/auxgrid/GridTitleBar.h"
#include "platform/owl/Dialog.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace MVNControls;

constexpr int kGridId = 1104;
constexpr int kGridRows = 12;

AuxGrid::TextTable GridTable() {
  AuxGrid::TextTable table(kGridRows, 2);
  for (int row = 0; row < kGridRows; ++row) {
    table.SetText(row, 0, L"Cycle " + std::to_wstring(row + 10));
    table.SetText(row, 1, std::to_wstring(row * 7 % 5));
  }
  return table;
}

class PeripheryDialog : public OWL::TDialog {
 public:
  explicit PeripheryDialog(OWL::TWindow* parent)
      : TDialog(parent, IDD_COMBOS),
        heading(new HeadingComboBox(this, IDC_HEADING_COMBO)),
        checks(new CheckComboBox(this, IDC_CHECK_COMBO)),
        bits(new BitsetListEdit(this, IDC_BITSET_EDIT)),
        grid(new AuxGrid::GridControl(this, kGridId, 15, 100, 400, 180, GridTable())) {
    grid->AddColumn(L"Cycle", 0, 120);
    grid->AddColumn(L"Group", 1, 80);
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    heading->AddHeading(L"Pressure");
    heading->AddItem(L"Arterial");
    heading->AddItem(L"Ventricular");
    heading->AddHeading(L"");
    heading->AddItem(L"ECG");
    for (const wchar_t* text : {L"Alpha", L"Beta", L"Gamma"}) checks->AddItem(text);
    for (int i = 1; i <= 6; ++i) bits->AddItem((L"Channel " + std::to_wstring(i)).c_str());
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (code == kChecksChangedCode) changes.push_back(id);
    return TDialog::EvCommand(id, control, code);
  }

  HeadingComboBox* heading;
  CheckComboBox* checks;
  BitsetListEdit* bits;
  AuxGrid::GridControl* grid;
  std::vector<UINT> changes;
};

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

void ClickAt(POINT at) {
  ControlsTest::MovePointerTo(at.x, at.y);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
}

// The drop-down button of a combo box, on the screen.
POINT DropButton(const OWL::TWindow& combo) {
  const OWL::TRect rect = combo.GetWindowRect();
  return {rect.right - 8, (rect.top + rect.bottom) / 2};
}

POINT ListItem(HWND list, int item) {
  RECT rect{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
  POINT centre = Centre(rect);
  ::ClientToScreen(list, &centre);
  return centre;
}

void Type(const std::vector<WORD>& keys) {
  for (WORD key : keys) ControlsTest::PressKey(key);
}

// The steps taken inside the popup menu's own loop: the menu is looked for, then the second
// item is chosen with the keyboard.
int menuTick = 0;
bool menuSeen = false;
void CALLBACK ChooseSecondItem(HWND, UINT, UINT_PTR, DWORD) {
  ++menuTick;
  if (menuTick == 1) menuSeen = TestSupport::FindThreadWindow(L"#32768") != nullptr;
  if (menuTick <= 2) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_DOWN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof keys[0]);
  } else if (menuTick == 3) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof keys[0]);
  } else if (menuTick >= 10) {
    ::EndMenu();
  }
}

TEST(ControlsPeripheryDialog, EachControlWorksWithRealInput) {
  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  ASSERT_TRUE(frame.Create());
  auto* dialog = new PeripheryDialog(&frame);
  ASSERT_TRUE(dialog->Create());
  dialog->MoveWindow(60, 60, 480, 380, true);
  dialog->ShowWindow(SW_SHOW);
  ::SetForegroundWindow(dialog->GetHandle());
  OwlTest::PumpFor(100);

  // The heading combo box: an item is chosen from the open list.
  ClickAt(DropButton(*dialog->heading));
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return dialog->heading->GetDroppedState(); }, 1000));
  ClickAt(ListItem(dialog->heading->GetListHandle(), 2));
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return !dialog->heading->GetDroppedState(); }, 1000));
  EXPECT_EQ(dialog->heading->GetSelIndex(), 2);

  // The check-list: clicks toggle checks in the open list; Escape closes it.
  ClickAt(DropButton(*dialog->checks));
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return dialog->checks->GetDroppedState(); }, 1000));
  ClickAt(ListItem(dialog->checks->GetListHandle(), 0));
  ClickAt(ListItem(dialog->checks->GetListHandle(), 2));
  EXPECT_TRUE(dialog->checks->GetDroppedState());
  ControlsTest::PressKey(VK_ESCAPE);
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return !dialog->checks->GetDroppedState(); }, 1000));
  EXPECT_EQ(dialog->checks->GetWindowText(), L"Alpha, Gamma");
  EXPECT_EQ(dialog->changes, (std::vector<UINT>{IDC_CHECK_COMBO, IDC_CHECK_COMBO}));

  // The bit-set list edit: a typed list is read when the focus leaves.
  ClickAt(Centre(dialog->bits->GetWindowRect()));
  Type({'2', VK_OEM_COMMA, '4', VK_OEM_MINUS, '5'});
  EXPECT_TRUE(dialog->bits->IsPending());
  ControlsTest::PressKey(VK_TAB);
  EXPECT_FALSE(dialog->bits->IsPending());
  std::vector<int> checked;
  for (int i = 0; i < dialog->bits->GetCount(); ++i)
    if (dialog->bits->GetCheck(i)) checked.push_back(i);
  EXPECT_EQ(checked, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(dialog->changes.back(), static_cast<UINT>(IDC_BITSET_EDIT));

  // The grid: a cell edited with typed keys, Enter stores it and moves down.
  AuxGrid::GridPane& pane = dialog->grid->Pane();
  OWL::TRect cell;
  ASSERT_TRUE(pane.CellRect(0, 1, cell));
  POINT cellCentre = Centre(cell);
  ::ClientToScreen(pane.GetHandle(), &cellCentre);
  ClickAt(cellCentre);
  ASSERT_TRUE(pane.IsEditing());
  ::SendMessageW(::GetFocus(), EM_SETSEL, 0, -1);
  Type({'A', 'B', 'C'});
  ControlsTest::PressKey(VK_RETURN);
  EXPECT_EQ(dialog->grid->Table().Text(1, 0), L"abc");
  EXPECT_EQ(pane.EditedRow(), 2);
  ControlsTest::PressKey(VK_ESCAPE);
  EXPECT_FALSE(pane.IsEditing());
  EXPECT_TRUE(dialog->IsWindow()) << "Escape in the editor closed the dialog";

  // The header's real context menu: the second item sorts descending.
  RECT header{};
  ::GetWindowRect(dialog->grid->TitleBar().GetHandle(), &header);
  ControlsTest::MovePointerTo(header.left + 20, (header.top + header.bottom) / 2);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, &ChooseSecondItem);
  ControlsTest::MouseButton(MOUSEEVENTF_RIGHTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_RIGHTUP);  // the menu's loop runs in here
  OwlTest::PumpFor(200);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(menuSeen) << "no popup menu on screen";
  EXPECT_LT(menuTick, 10) << "the menu did not close with the chosen item";
  EXPECT_FALSE(dialog->grid->GetColumns()[0].ascending);
  EXPECT_EQ(dialog->grid->Table().Text(0, 0), L"abc");
  EXPECT_EQ(dialog->grid->Table().Text(1, 0), L"Cycle 21");
  ControlsTest::MovePointerTo(5, 5);
  delete dialog;
}

}  // namespace
