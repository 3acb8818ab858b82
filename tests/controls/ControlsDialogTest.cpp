// One dialog with the Help button, both number edits and an error marker, as the module's
// settings dialog holds them, driven with real input.
#include <gtest/gtest.h>

#include "controls/BalloonHelp.h"
#include "controls/BmpTxtButton.h"
#include "controls/ErrorProvider.h"
#include "controls/NumberEdits.h"
#include "platform/owl/Dialog.h"
#include "resources/ImageIds.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// The dialog is given its controls while it has no window yet, and the test creates it afterwards.
// The pointers stay public so that the test can drive each control directly.
class SettingsLikeDialog : public OWL::TDialog {
 public:
  explicit SettingsLikeDialog(OWL::TWindow* parent)
      : TDialog(parent, IDD_CONTROLS),
        help(new MVNControls::TBmpTxtButton(this, MVN::String())),
        height(new DoubleEdit(this, IDC_DOUBLE, 0, 100)),
        cycles(new IntEdit(this, IDC_INT, 10)),
        marker(new MVNControls::ErrorProvider(this, IDC_MARKER)) {}
  // The base call comes first, so the glyph and the tip are set only after the base setup has run.
  void SetupWindow() override {
    TDialog::SetupWindow();
    help->SetGlyph(IDB_HELP_GLYPH);
    help->SetTipText(L"Get help on using Vasora");
  }
  void CmHelp() { ++helpClicks; }

  MVNControls::TBmpTxtButton* help;
  DoubleEdit* height;
  IntEdit* cycles;
  MVNControls::ErrorProvider* marker;
  int helpClicks = 0;
  DECLARE_RESPONSE_TABLE(SettingsLikeDialog);
};
// Without this entry a click on the button would not reach CmHelp and helpClicks would stay 0.
DEFINE_RESPONSE_TABLE1(SettingsLikeDialog, OWL::TDialog)
  EV_BN_CLICKED(MVNControls::kHelpButtonId, CmHelp),
END_RESPONSE_TABLE;

POINT CentreOf(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  // The result is in screen coordinates, as MovePointerTo expects; halves are cut off, so edges
  // 100 and 141 give 120.
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST(ControlsDialog, TheControlsOfOneDialogWorkTogether) {
  TestSupport::AllowDialogs dialogsAllowed;
  HostFixture::Host().application().SetApplicationVisible(true);
  // The result is dropped on purpose: taking the boxes empties the record, so the counts below
  // include only this test's own.
  TestSupport::TakeMessageBoxes();
  OwlTest::TestFrame frame;
  ASSERT_TRUE(frame.Create());
  auto* dialog = new SettingsLikeDialog(&frame);
  ASSERT_TRUE(dialog->Create());
  dialog->MoveWindow(100, 100, 500, 300, true);
  dialog->ShowWindow(SW_SHOWNA);
  // Parks the pointer outside the dialog, which sits at 100, 100, so that the next move really
  // enters the button.
  ControlsTest::MovePointerTo(5, 5);

  // The Help button clicks once per click and shows its tip.
  POINT help = CentreOf(dialog->help->GetHandle());
  ControlsTest::MovePointerTo(help.x, help.y);
  // The tip opens while messages are pumped, so the test waits up to three seconds for it before
  // it clicks.
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return dialog->help->Tip() != nullptr; }, 3000));
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(dialog->helpClicks, 1);
  ControlsTest::MovePointerTo(5, 5);

  // The edits refuse bad numbers with the range message.
  dialog->height->SetWindowText(L"250");
  dialog->cycles->SetWindowText(L"3");
  EXPECT_FALSE(dialog->CanClose());
  auto boxes = TestSupport::TakeMessageBoxes();
  // An assertion that stops the test, because the next check reads boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Please enter a value between 0 and 100.");
  dialog->height->SetWindowText(L"25");
  dialog->cycles->SetWindowText(L"12");
  // The height 25 now lies within 0 to 100, so this refusal and its single box come from the
  // cycles edit with 12.
  EXPECT_FALSE(dialog->CanClose());
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
  // The number given to the edit's constructor, 10, is itself accepted.
  dialog->cycles->SetWindowText(L"10");
  EXPECT_TRUE(dialog->CanClose());

  // The marker explains its error in a balloon that closes on the next move.
  dialog->marker->SetError(L"Invalid value", true, L"The height must lie between 0 and 100.");
  POINT marker = CentreOf(dialog->marker->GetHandle());
  ControlsTest::MovePointerTo(marker.x, marker.y);
  ASSERT_TRUE(OwlTest::PumpUntil([] { return TestSupport::FindThreadWindow(L"XPBalloonHelp") != nullptr; }, 1000));
  ControlsTest::MovePointerTo(5, 5);
  // Counts balloon objects instead of looking for a window, so the dialog is deleted only after
  // the wait for the balloon.
  EXPECT_TRUE(OwlTest::PumpUntil([] { return WTL::CBalloonHelp::LiveCount() == 0; }, 1000));
  delete dialog;
}

}  // namespace
