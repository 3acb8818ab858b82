// Validated number edits: the validators as tables (with the classic and a comma decimal
// separator), and the edits over a real dialog template.
#include <gtest/gtest.h>

#include "controls/ErrorProvider.h"
#include "controls/NumberEdits.h"
#include "platform/owl/Dialog.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Validators are checked on plain strings first, then number edits are attached to the controls of
// a real dialog. In the dialog, unwanted characters are dropped as they are typed, and the range
// is checked when the dialog wants to close, when the focus leaves or when an invalid-child
// message arrives. A failure is reported either by a message box or, once an ErrorProvider is set,
// by its marker. Message boxes are collected in a list that TakeMessageBoxes empties, so each
// check counts only what came since the last call.
TEST(FltRangeValidator, ChecksTheRangeWithTheUsersSeparator) {
  struct Case {
    const wchar_t* text;
    wchar_t separator;
    // The exponent form is read as a number: 1e3 is 1000 and out of range, and 1e999 is beyond a
    // double and refused as well. Negative zero counts as zero and passes.
    bool valid;
  } cases[] = {
      {L"100", L'.', true},        {L"0", L'.', true},          {L"-0", L'.', true},
      {L"100.0001", L'.', false},  {L"1e3", L'.', false},       {L"1e999", L'.', false},
      {L"99.5", L'.', true},       {L"-1", L'.', false},        {L"12a", L'.', false},
      {L"99,5", L'.', false},      // a comma is no character of a point locale
      {L"99,5", L',', true},       {L"100,5", L',', false},     {L"100", L',', true},
      {L"0,0001", L',', true},     {L"99.5", L',', false},      {L"1e999", L',', false},
  };
  for (const Case& c : cases) {
    // The upper bound comes first here, while DoubleEdit below takes the lower bound first.
    FltRangeValidator validator(100, 0, c.separator);
    EXPECT_EQ(validator.IsValid(c.text), c.valid) << "'" << c.text << "' with '" << char(c.separator) << "'";
  }
}

TEST(FltRangeValidator, ReadsAndWritesItsValueOnlyWithTheTransferOption) {
  FltRangeValidator validator(100, 0, L',');
  double value = 0;
  wchar_t text[32] = L"99,5";
  // Without the transfer option the call returns 0 and leaves the value as it was.
  EXPECT_EQ(validator.Transfer(text, 32, &value, OWL::TTransferDirection::Get), 0u);
  EXPECT_EQ(value, 0);
  validator.SetOption(OWL::voTransfer);
  EXPECT_EQ(validator.Transfer(text, 32, &value, OWL::TTransferDirection::Get), sizeof(double));
  EXPECT_DOUBLE_EQ(value, 99.5);
  // Writing stays inside the buffer it is given.
  wchar_t small[6];
  // The last two cells are filled with a marker character beyond the length of 4 that is passed,
  // so any write past that length would show.
  wmemset(small, L'#', 6);
  value = 123456789.0;
  // The size of a double is returned although nine digits cannot fit in four characters.
  EXPECT_EQ(validator.Transfer(small, 4, &value, OWL::TTransferDirection::Set), sizeof(double));
  EXPECT_EQ(small[4], L'#');
  EXPECT_EQ(small[5], L'#');
}

TEST(ParseUserNumber, MapsTheSeparatorToThePoint) {
  EXPECT_DOUBLE_EQ(ParseUserNumber(L"2,25", L','), 2.25);
  EXPECT_DOUBLE_EQ(ParseUserNumber(L"2.25", L'.'), 2.25);
  EXPECT_DOUBLE_EQ(ParseUserNumber(L"2.25", L','), 2.0) << "a point ends a comma-locale number";
  // Empty text gives zero, so the result alone does not tell an empty field from a typed 0.
  EXPECT_DOUBLE_EQ(ParseUserNumber(L"", L','), 0.0);
}

TEST(RangeValidator, AcceptsWholeNumbersBetweenItsBounds) {
  OWL::TRangeValidator validator(1, 10);
  struct Case {
    const wchar_t* text;
    bool valid;
  } cases[] = {{L"1", true}, {L"10", true}, {L"0", false}, {L"11", false}, {L"", false}, {L"5x", false},
               {L"99999999999999999999", false}};
  for (const Case& c : cases) EXPECT_EQ(validator.IsValid(c.text), c.valid) << "'" << c.text << "'";
}

class EditDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Boxes left over from earlier tests are thrown away, so that the counts below start from
    // zero.
    TestSupport::TakeMessageBoxes();
    ASSERT_TRUE(frame.Create());
    dialog = new OWL::TDialog(&frame, IDD_CONTROLS);
    // The controls are made before the dialog is created, so they attach to the template's
    // controls. The dialog owns them and deletes them with itself.
    doubleEdit = new DoubleEdit(dialog, IDC_DOUBLE, 0, 100);
    intEdit = new IntEdit(dialog, IDC_INT, 10);
    marker = new MVNControls::ErrorProvider(dialog, IDC_MARKER);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOWNA);
  }
  void TearDown() override { delete dialog; }

  void Type(OWL::TEdit* edit, const wchar_t* keys) {
    int end = edit->GetWindowTextLength();
    edit->SetSelection(end, end);  // typing goes on at the end of the text
    // The characters are sent, not posted, so the edit has handled them by the time Type returns.
    for (const wchar_t* k = keys; *k; ++k) edit->SendMessage(WM_CHAR, *k, 1);
  }

  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  OWL::TDialog* dialog = nullptr;
  DoubleEdit* doubleEdit = nullptr;
  IntEdit* intEdit = nullptr;
  MVNControls::ErrorProvider* marker = nullptr;
};

TEST_F(EditDialog, ADoubleEditTakesNoLettersButTheExponent) {
  // The letters a, b and x are dropped, while the e stays because it can begin an exponent.
  Type(doubleEdit, L"1a2b.5xe1");
  EXPECT_EQ(doubleEdit->GetWindowText(), L"12.5e1");
  EXPECT_EQ(doubleEdit->SendMessage(EM_GETLIMITTEXT), 255);
}

TEST_F(EditDialog, CanCloseRefusesAValueOutOfRangeWithTheRangeMessage) {
  doubleEdit->SetWindowText(L"150");
  // The other edit is given a valid value, so the single box must come from the double edit.
  intEdit->SetWindowText(L"5");
  EXPECT_FALSE(dialog->CanClose());
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Please enter a value between 0 and 100.");
  EXPECT_EQ(boxes[0].flags, UINT(MB_TASKMODAL | MB_ICONEXCLAMATION));
  doubleEdit->SetWindowText(L"100");
  EXPECT_TRUE(dialog->CanClose());
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());
}

TEST_F(EditDialog, AnIntEditTakesDigitsOnlyAndRefusesZeroAndEleven) {
  EXPECT_TRUE(intEdit->GetStyle() & ES_NUMBER) << "set on the template's edit";
  doubleEdit->SetWindowText(L"50");
  for (const wchar_t* bad : {L"0", L"11"}) {
    // Setting the text directly bypasses the digit filter, so the range check is what refuses
    // these values.
    intEdit->SetWindowText(bad);
    EXPECT_FALSE(dialog->CanClose()) << bad;
    auto boxes = TestSupport::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The lower bound of 1 belongs to IntEdit itself; the fixture passes only the 10.
    EXPECT_EQ(boxes[0].text, L"Please enter a whole number between 1 and 10.");
  }
  intEdit->SetWindowText(L"");
  Type(intEdit, L"7q");
  EXPECT_EQ(intEdit->GetWindowText(), L"7");
  EXPECT_TRUE(dialog->CanClose());
}

TEST_F(EditDialog, WithAnErrorProviderTheMarkerExplainsTheRange) {
  doubleEdit->SetErrorProvider(marker);
  doubleEdit->SetWindowText(L"15");
  // The last digit is typed because the marker is expected to react to typing; the 15 before it is
  // still valid.
  Type(doubleEdit, L"0");  // 150
  EXPECT_TRUE(marker->IsWindowVisible());
  EXPECT_EQ(marker->Title(), L"Invalid value");
  EXPECT_EQ(marker->Message(), L"Please enter a value between 0 and 100.");
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty()) << "no message box on this route";
  // Backspace makes the text valid again, and that hides the marker without any further call.
  doubleEdit->SendMessage(WM_CHAR, VK_BACK, 1);  // 15
  EXPECT_FALSE(marker->IsWindowVisible());
  // Without a provider, reporting goes back to the message box.
  doubleEdit->SetErrorProvider(nullptr);
  doubleEdit->SetWindowText(L"150");
  EXPECT_FALSE(doubleEdit->IsValid(true));
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
}

TEST_F(EditDialog, TheChildInvalidNotificationReportsAndRefocuses) {
  doubleEdit->SetWindowText(L"-5");
  doubleEdit->SendMessage(OWL::WM_CHILDINVALID);
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
  doubleEdit->SetErrorProvider(marker);
  doubleEdit->SendMessage(OWL::WM_CHILDINVALID);
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty()) << "ignored with a provider";
}

TEST_F(EditDialog, LeavingAnInvalidTextForAnotherControlReportsOnceAndTakesTheFocusBack) {
  struct Case {
    const char* name;
    const wchar_t* doubleText;
    const wchar_t* intText;
    int goesTo;
    bool provider;
    // A count of 1 also means that the focus must return to the double edit; with 0 it must stay
    // where it went. Cancel is exempt, so a user can leave the dialog with a wrong value.
    size_t boxes;  // and the focus back at the double edit
  };
  const Case cases[] = {
      {"out of range, to OK", L"150", L"5", IDOK, false, 1},
      {"valid, to OK", L"100", L"5", IDOK, false, 0},
      {"out of range, to Cancel", L"150", L"5", IDCANCEL, false, 0},
      {"out of range, to an invalid edit", L"150", L"0", IDC_INT, false, 1},
      {"out of range with a provider", L"150", L"5", IDOK, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doubleEdit->SetErrorProvider(c.provider ? marker : nullptr);
    doubleEdit->SetWindowText(c.doubleText);
    intEdit->SetWindowText(c.intText);
    doubleEdit->SetFocus();
    ::SetFocus(dialog->GetDlgItem(c.goesTo));
    // Pumping lets queued notifications arrive before the boxes are counted.
    OwlTest::PumpFor(50);
    auto boxes = TestSupport::TakeMessageBoxes();
    // This has to be an ASSERT, because the first box is read just below.
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes[0].text, L"Please enter a value between 0 and 100.");
      EXPECT_EQ(::GetFocus(), doubleEdit->GetHandle());
    } else {
      EXPECT_EQ(::GetFocus(), dialog->GetDlgItem(c.goesTo));
    }
    // The focus taken back from an invalid edit makes that one report nothing.
    ::SetFocus(dialog->GetDlgItem(IDCANCEL));
    OwlTest::PumpFor(50);
    // Anything shown while moving on is dropped, so it is not counted in the next case.
    TestSupport::TakeMessageBoxes();
  }
}

}  // namespace
