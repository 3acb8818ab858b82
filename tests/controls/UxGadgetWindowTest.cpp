// Themed gadget windows on the virtual display.
#include <gtest/gtest.h>

#include "controls/UxGadgetWindow.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

using namespace MVNControls;

class Button : public OWL::TButtonGadget {
 public:
  explicit Button(int id) : TButtonGadget(id, Command, true) {}
  void GetDesiredSize(OWL::TSize& size) override {
    TButtonGadget::GetDesiredSize(size);
    size.cx += 16;
    size.cy += 16;
  }
};

TEST(UxGadgetWindow, HasItsClassNameAndTheButtonTheme) {
  OwlTest::TestFrame frame;
  auto* bar = new UxGadgetWindow(&frame);
  bar->Insert(*new Button(1));
  ASSERT_TRUE(frame.Create());
  wchar_t name[64] = {};
  ::GetClassNameW(bar->GetHandle(), name, 64);
  EXPECT_STREQ(name, L"UxGadgetWindow");
  EXPECT_NE(bar->Theme(), nullptr) << "themed under the built-in theme";
  EXPECT_EQ(bar->ThemeClassSelector(), 1);
  EXPECT_EQ(bar->SendMessage(WM_THEMECHANGED), TRUE) << "reopened for the window";
  EXPECT_NE(bar->Theme(), nullptr);
  EXPECT_FALSE(bar->ParentBackground);
}

TEST(UxGadgetWindow, TheBorderlessWindowIsAChildOnItsParentsBackground) {
  OwlTest::TestFrame frame;
  auto* bar = new UxBorderlessGadgetWindow(&frame);
  bar->Insert(*new Button(1));
  ASSERT_TRUE(frame.Create());
  EXPECT_FALSE(bar->GetStyle() & WS_BORDER);
  EXPECT_TRUE(bar->GetStyle() & WS_CHILD);
  EXPECT_TRUE(bar->ParentBackground) << "set after its set-up";
  wchar_t name[64] = {};
  ::GetClassNameW(bar->GetHandle(), name, 64);
  EXPECT_STREQ(name, L"UxGadgetWindow");
}

TEST(UxGadgetWindow, TheFirstMoveAsksForTheLeaveNotificationOnce) {
  OwlTest::TestFrame frame;
  auto* bar = new UxGadgetWindow(&frame);
  auto* button = new Button(1);
  bar->Insert(*button);
  ASSERT_TRUE(frame.Create());
  EXPECT_FALSE(bar->IsTrackingLeave());
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(bar->IsTrackingLeave());
  EXPECT_EQ(bar->GadgetAtMouse(), button);
  bar->HandleMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(bar->IsTrackingLeave());
  EXPECT_EQ(bar->GadgetAtMouse(), nullptr);
}

}  // namespace
