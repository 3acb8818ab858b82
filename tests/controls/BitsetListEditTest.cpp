// The bit-set list edit on the virtual display: typed lists become checks when the
// validation is due (the timer sent directly, and once with the real timer), on drop-down and
// on focus loss; checks changed in the list become the typed list.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "controls/BitsetListEdit.h"
#include "tests/controls/ControlsTestSupport.h"

namespace {

using MVNControls::BitsetListEdit;
using MVNControls::kChecksChangedCode;

constexpr int kEditId = 78;

class RecordingFrame : public OwlTest::TestFrame {
 public:
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (code == kChecksChangedCode) ++changes;
    return TestFrame::EvCommand(id, control, code);
  }
  int changes = 0;
};

// A list edit over "None", "Every" (plain items, no bits) and "Channel 1" to "Channel 8".
struct ChannelList {
  ChannelList() : edit(new BitsetListEdit(&frame, kEditId, 20, 20, 180, 200, 2)) {
    frame.Create();
    const int none = edit->AddItem(L"None");
    const int every = edit->AddItem(L"Every");
    edit->SetPlainItems(none, every);
    for (int i = 1; i <= 8; ++i) edit->AddItem((L"Channel " + std::to_wstring(i)).c_str());
  }
  // Types the text into the edit field, one character at a time.
  void Type(const std::wstring& text) const {
    for (wchar_t c : text) ::SendMessageW(edit->GetEditHandle(), WM_CHAR, c, 1);
  }
  void ClearField() const { ::SetWindowTextW(edit->GetEditHandle(), L""); }
  std::wstring Field() const {
    wchar_t text[64] = {};
    ::GetWindowTextW(edit->GetEditHandle(), text, 64);
    return text;
  }
  std::vector<int> Checked() const {
    std::vector<int> checked;
    for (int i = 0; i < edit->GetCount(); ++i)
      if (edit->GetCheck(i)) checked.push_back(i);
    return checked;
  }
  void TimerDue() const { edit->SendMessage(WM_TIMER, BitsetListEdit::kValidationTimer); }

  RecordingFrame frame;
  BitsetListEdit* edit;
};

TEST(BitsetListEdit, TypedListsCheckTheirItemsWhenTheTimerIsDue) {
  ChannelList list;
  struct Case {
    const wchar_t* typed;
    std::vector<int> checked;  // item indices: channel n is item n + 1
  } cases[] = {
      {L"1,3,5-7", {2, 4, 6, 7, 8}},
      {L"7-5", {6, 8}},
      {L"0", {3}},
      {L"1, 3", {2}},
      {L"ALL", {2, 3, 4, 5, 6, 7, 8, 9}},
      {L"2-2000000000", {3, 4, 5, 6, 7, 8, 9}},
      {L"4000000000", {}},
      {L"", {}},
  };
  int changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
    list.ClearField();
    list.Type(c.typed);
    if (*c.typed) {
      EXPECT_TRUE(list.edit->IsPending());
      EXPECT_EQ(list.frame.changes, changes);  // nothing before the timer is due
    }
    list.TimerDue();
    EXPECT_FALSE(list.edit->IsPending());
    EXPECT_EQ(list.frame.changes, ++changes);
    EXPECT_EQ(list.Checked(), c.checked);
    EXPECT_LE(list.edit->Bits().WordCount(), 2) << "the set grew past the list";
  }
}

TEST(BitsetListEdit, ADropDownOrFocusLossValidatesWhatIsPending) {
  ChannelList list;
  list.Type(L"2");
  list.edit->ShowList(true);
  EXPECT_FALSE(list.edit->IsPending());
  EXPECT_EQ(list.Checked(), std::vector<int>{3});
  EXPECT_EQ(list.frame.changes, 1);
  list.edit->ShowList(false);

  list.edit->SetFocus();
  list.ClearField();
  list.Type(L"2,4");
  EXPECT_TRUE(list.edit->IsPending());
  ::SetFocus(list.frame.GetHandle());
  EXPECT_FALSE(list.edit->IsPending());
  EXPECT_EQ(list.Checked(), (std::vector<int>{3, 5}));
  EXPECT_EQ(list.frame.changes, 2);

  // With nothing pending neither validates again.
  list.edit->ShowList(true);
  list.edit->ShowList(false);
  EXPECT_EQ(list.frame.changes, 2);
}

TEST(BitsetListEdit, ChecksChangedInTheListBecomeTheTypedList) {
  ChannelList list;
  for (int channel : {1, 3, 4, 5, 8}) list.edit->SetCheck(channel + 1, true);
  EXPECT_EQ(list.Field(), L"1,3-5,8");
  EXPECT_EQ(list.edit->GetWindowText(), L"1,3-5,8");  // the control's own text
  EXPECT_FALSE(list.edit->IsPending()) << "the control's own text started a validation";
  list.edit->SetCheck(5, false);
  EXPECT_EQ(list.Field(), L"1,3,5,8");
  for (int item = 2; item < list.edit->GetCount(); ++item) list.edit->SetCheck(item, true);
  EXPECT_EQ(list.Field(), L"all");
  // What it shows reads back as the same checks.
  list.edit->ValidateText();
  EXPECT_EQ(list.Checked(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(BitsetListEdit, TypingWithShortPausesValidatesOnce2000MsAfterTheLastKey) {
  ChannelList list;
  constexpr DWORD kPauseMs = 1000;  // below the delay, but the three of them pass it
  DWORD lastKey = 0;
  for (const wchar_t* key : {L"1", L",", L"3"}) {
    list.Type(key);
    lastKey = ::GetTickCount();
    OwlTest::PumpFor(kPauseMs);
    EXPECT_EQ(list.frame.changes, 0) << "validated before the typing ended";
  }
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return list.frame.changes > 0; }, 4000));
  const DWORD delay = ::GetTickCount() - lastKey;
  EXPECT_GE(delay, 1900u);
  EXPECT_LE(delay, 3500u);
  OwlTest::PumpFor(300);
  EXPECT_EQ(list.frame.changes, 1);
  EXPECT_EQ(list.Checked(), (std::vector<int>{2, 4}));
}

}  // namespace
