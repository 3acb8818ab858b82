// The Help button over control 9 of a real dialog: clicks with real input, the tip timing,
// the themed and classic looks and the disabled glyph.
#include <gtest/gtest.h>

#include <vsstyle.h>

#include <cmath>
#include <cstdlib>

#include "controls/BmpTxtButton.h"
#include "controls/GdiplusStarter.h"
#include "controls/UxThemeDLL.h"
#include "platform/owl/Dialog.h"
#include "resources/ImageIds.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using MVNControls::TBmpTxtButton;
using OWL::TGlyphButton;

// The button's rules are checked as plain functions first, then a real button is driven inside a
// dialog. HelpDialog attaches the button to its template control and counts the click
// notifications that come back; the fixture opens that dialog in the themed or classic look and
// supplies the pointer moves and presses. Tests about clicks use real input, while those about the
// tip budget send messages straight to the button so that time is under their control. The look
// and the application's visibility are shared by the whole process, so the fixture sets them again
// around each test.
TEST(HelpButtonRules, TheThemedStateIsTheLastTrueTest) {
  struct Case {
    UINT word;
    // The tests run in the order default, focus, pushed, disabled, and the last true one decides.
    // Default with focus is therefore hot, and pushed with disabled is disabled.
    int state;
  } cases[] = {
      {0, PBS_NORMAL},
      {TGlyphButton::biDefault, PBS_DEFAULTED},
      {TGlyphButton::biDefault | TGlyphButton::biFocus, PBS_HOT},
      {TGlyphButton::biFocus | TGlyphButton::biPushed, PBS_PRESSED},
      {TGlyphButton::biPushed | TGlyphButton::biDisabled, PBS_DISABLED},
      {TGlyphButton::biDefault | TGlyphButton::biDisabled, PBS_DISABLED},
  };
  for (const Case& c : cases) EXPECT_EQ(MVNControls::ThemedButtonState(c.word), c.state) << c.word;
}

TEST(HelpButtonRules, AmpersandsAreRemoved) {
  EXPECT_EQ(MVNControls::RemoveAmpersands(L"&Help"), L"Help");
  // A doubled ampersand is no escape here: both go, which leaves the two spaces around them.
  EXPECT_EQ(MVNControls::RemoveAmpersands(L"Save && close"), L"Save  close");
  EXPECT_EQ(MVNControls::RemoveAmpersands(L"&&&"), L"");
  EXPECT_EQ(MVNControls::RemoveAmpersands(L"Plain"), L"Plain");
}

TEST(HelpButtonRules, TheDisabledMatrixConstants) {
  const double pi = std::acos(-1.0);
  // A comes to about 0.22288 and C to about 0.24626; the tolerance leaves room for constants
  // rounded to five decimals.
  EXPECT_NEAR(MVNControls::kDisabledMatrixA, 0.4 * std::cos(pi / 4) * std::cos(38 * pi / 180), 1e-5);
  EXPECT_NEAR(MVNControls::kDisabledMatrixC, 0.4 * std::sin(38 * pi / 180), 1e-5);
}

class HelpDialog : public OWL::TDialog {
 public:
  explicit HelpDialog(OWL::TWindow* parent) : TDialog(parent, IDD_CONTROLS) {
    // The button is made before the dialog has a window, so that creating the dialog can attach it
    // to the control from the template.
    button = new TBmpTxtButton(this, MVN::String(L"Get help on using Vasora"));
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    // The glyph is set after the base class has set up the dialog and its child controls.
    button->SetGlyph(IDB_HELP_GLYPH);
  }
  void CmHelp() { ++clicks; }
  TBmpTxtButton* button;
  int clicks = 0;
  DECLARE_RESPONSE_TABLE(HelpDialog);
};
DEFINE_RESPONSE_TABLE1(HelpDialog, OWL::TDialog)
  EV_BN_CLICKED(MVNControls::kHelpButtonId, CmHelp),
END_RESPONSE_TABLE;

class HelpButton : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host().application().SetApplicationVisible(true);
    ASSERT_TRUE(frame.Create());
    // The pointer is parked outside the area where Open places the dialog, so that no hover starts
    // before a test wants one.
    ControlsTest::MovePointerTo(5, 5);
  }
  void TearDown() override {
    // The dialog goes before the frame, which is its parent and lives until the fixture itself is
    // destroyed. If Open never ran, the pointer is null and the delete does nothing.
    delete dialog;
    MVNLinkingUtils::UxThemeDLL::SetClassicLook(false);
  }
  void Open(bool classic = false) {
    // The look is chosen before the button is built, so that the button starts out in it.
    MVNLinkingUtils::UxThemeDLL::SetClassicLook(classic);
    dialog = new HelpDialog(&frame);
    ASSERT_TRUE(dialog->Create());
    dialog->MoveWindow(100, 100, 500, 300, true);
    // The dialog is shown without being activated.
    dialog->ShowWindow(SW_SHOWNA);
    OwlTest::PumpFor(30);
  }
  POINT Centre() {
    // GetWindowRect answers in screen coordinates, which the pointer moves need.
    RECT rect;
    ::GetWindowRect(dialog->button->GetHandle(), &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  void Press() { ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN); }
  void Release() { ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP); }

  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  HelpDialog* dialog = nullptr;
};

TEST_F(HelpButton, TakesTheThemedLookAndTheCommandLinkStyleBits) {
  Open();
  EXPECT_FALSE(dialog->button->IsClassic());
  // The three bits of BS_COMMANDLINK must be set. The lowest bit is masked out, so the default
  // variant of that style would pass too.
  EXPECT_EQ(dialog->button->GetStyle() & 0x0E, 0x0Eu);
}

TEST_F(HelpButton, AClickGivesOneNotification) {
  Open();
  POINT c = Centre();
  ControlsTest::MovePointerTo(c.x, c.y);
  Press();
  Release();
  EXPECT_EQ(dialog->clicks, 1);
}

TEST_F(HelpButton, ADoubleClickGivesOneNotification) {
  Open();
  POINT c = Centre();
  ControlsTest::MovePointerTo(c.x, c.y);
  Press();
  Release();
  // The second press follows at once on the same spot, so Windows can take the two as a double
  // click; the count must stay at one.
  Press();
  Release();
  EXPECT_EQ(dialog->clicks, 1);
}

TEST_F(HelpButton, ThemedPressLeaveAndReleaseOutsideGivesNone) {
  Open();
  POINT c = Centre();
  ControlsTest::MovePointerTo(c.x, c.y);
  Press();
  // This step has to end outside the button, so a much larger button in the template would need a
  // larger step.
  ControlsTest::MovePointerTo(c.x + 150, c.y + 80);
  ControlsTest::MovePointerTo(c.x, c.y);
  Release();
  EXPECT_EQ(dialog->clicks, 0) << "the themed look abandons a press when the pointer leaves";
  Press();
  ControlsTest::MovePointerTo(c.x + 150, c.y + 80);
  Release();
  EXPECT_EQ(dialog->clicks, 0) << "released outside";
}

TEST_F(HelpButton, ClassicMovingBackInBeforeReleasingClicks) {
  Open(/*classic=*/true);
  EXPECT_TRUE(dialog->button->IsClassic());
  POINT c = Centre();
  ControlsTest::MovePointerTo(c.x, c.y);
  Press();
  ControlsTest::MovePointerTo(c.x + 150, c.y + 80);
  // Coming back with the mouse button still down makes the press count again in the classic look,
  // where the themed look has already given it up.
  ControlsTest::MovePointerTo(c.x, c.y);
  Release();
  EXPECT_EQ(dialog->clicks, 1);
}

TEST_F(HelpButton, TheTipComesAboutHalfASecondAfterThePointerRests) {
  Open();
  POINT c = Centre();
  ControlsTest::MovePointerTo(c.x, c.y);
  DWORD start = ::GetTickCount();
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return dialog->button->Tip() != nullptr; }, 3000));
  DWORD waited = ::GetTickCount() - start;
  // The bounds are wide on both sides because timer messages and the tick count are coarse and a
  // busy machine delays them.
  EXPECT_GE(waited, 350u);
  EXPECT_LE(waited, 1500u);
  RECT tip = {};
  ::GetWindowRect(dialog->button->Tip()->GetHandle(), &tip);
  // The tip is placed relative to the pointer, 1 pixel left and 21 below: a pointer at (300, 200)
  // puts its corner at (299, 221).
  EXPECT_EQ(tip.left, c.x - 3 + 2);
  EXPECT_EQ(tip.top, c.y + 19 + 2);
  EXPECT_TRUE(::IsWindowVisible(dialog->button->Tip()->GetHandle()));
  Press();
  EXPECT_EQ(dialog->button->Tip(), nullptr) << "a press removes the tip";
  Release();
}

TEST_F(HelpButton, TheTipBudgetIsCarriedAcrossVisits) {
  Open();
  TBmpTxtButton* button = dialog->button;
  // Timer messages are handed over directly and no queue is pumped, so each call stands for
  // exactly one 500 ms tick.
  auto tick = [&] { button->HandleMessage(WM_TIMER, TBmpTxtButton::kTipTimer); };
  button->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  for (int i = 0; i < 5; ++i) tick();  // 2500 ms of tip
  EXPECT_NE(button->Tip(), nullptr);
  // The time used is kept when the pointer leaves: of 5000 ms, 2500 remain for the next visit.
  // There the tip appears at the first tick, survives four more and goes at the sixth.
  EXPECT_EQ(button->TipElapsed(), 2500);
  button->HandleMessage(WM_MOUSELEAVE);
  EXPECT_EQ(button->Tip(), nullptr);
  // The next visit: the tip shows at the first tick and goes 2500 ms later.
  button->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  tick();
  EXPECT_NE(button->Tip(), nullptr) << "500 ms after the pointer rests";
  for (int i = 0; i < 4; ++i) {
    tick();
    EXPECT_NE(button->Tip(), nullptr) << "tick " << i;
  }
  tick();
  EXPECT_EQ(button->Tip(), nullptr) << "5000 ms used up";
  EXPECT_EQ(button->TipElapsed(), 0);
  // The count is back at zero, but that alone does not bring the tip back while the pointer stays.
  tick();
  EXPECT_EQ(button->Tip(), nullptr) << "no new tip before the pointer leaves";
}

TEST_F(HelpButton, NoTipWhileTheHostApplicationIsHidden) {
  Open();
  HostFixture::Host().application().SetApplicationVisible(false);
  TBmpTxtButton* button = dialog->button;
  button->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  button->HandleMessage(WM_TIMER, TBmpTxtButton::kTipTimer);
  // The tip object is still created while the application is hidden; only its window stays
  // invisible.
  ASSERT_NE(button->Tip(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(button->Tip()->GetHandle()));
  // SetUp also turns this on, so leaving early at the assertion above does not affect the next
  // test of this fixture.
  HostFixture::Host().application().SetApplicationVisible(true);
}

TEST_F(HelpButton, TheDisabledGlyphIsDrawnInTheGreyBlueOfTheMatrix) {
  Open();
  dialog->button->EnableWindow(false);
  ASSERT_TRUE(dialog->button->IsSet(TGlyphButton::biDisabled));
  ::RedrawWindow(dialog->button->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(MVNControls::GdiplusStarter::IsStarted());
  HDC dc = ::GetDC(dialog->button->GetHandle());
  RECT client;
  ::GetClientRect(dialog->button->GetHandle(), &client);
  bool greyBlueDisc = false, pureBlue = false;
  // The whole client area is scanned, so the test does not depend on where the glyph is placed.
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      COLORREF p = ::GetPixel(dc, x, y);
      // The disc's blue (30, 80, 200) becomes 0.4 + A or C times its sum: (171, 171, 178).
      if (std::abs(GetRValue(p) - 171) <= 3 && std::abs(GetGValue(p) - 171) <= 3 && std::abs(GetBValue(p) - 178) <= 3)
        greyBlueDisc = true;
      // One pixel left in the original blue is enough to fail the test.
      if (p == RGB(30, 80, 200)) pureBlue = true;
    }
  }
  ::ReleaseDC(dialog->button->GetHandle(), dc);
  EXPECT_TRUE(greyBlueDisc);
  EXPECT_FALSE(pureBlue);
}

}  // namespace
