// The channel calculation's dialog with a comma as the user's decimal separator: the numbers
// it shows and the numbers it reads back are the same. The user's settings are read once per
// process, so the test sets them and runs its checks in a child process of this program.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "analysis/chancalc/ChanCalcDialog.h"
#include "foundation/LocaleInfo.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t kChildVariable[] = L"VASORA_CHANCALC_LOCALE_CHILD";

TEST(ChannelCalculationLocale, NumbersRoundTripWithACommaAsDecimalSeparator) {
  EXPECT_EQ(ChildProcess::RunUnderCommaDecimals(L"ChannelCalculationLocaleChild.*", kChildVariable).exitCode, 0u);
}

TEST(ChannelCalculationLocaleChild, Checks) {
  wchar_t flag[4] = {};
  if (!GetEnvironmentVariableW(kChildVariable, flag, 4)) GTEST_SKIP() << "runs as a child of the locale test";
  HostFixture::Host();
  ASSERT_STREQ(MVN::LocaleInfo::Instance().decimalSeparator, L",");
  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  ASSERT_TRUE(frame.Create());
  MVN::COMPtr<Vasora::ChanCalcSettings> settings(new Vasora::ChanCalcSettings({4, false, -2.5, 1.125, 3}));
  auto* dialog = new Vasora::ChanCalcDialog(&frame, nullptr, settings.get(), nullptr);
  ASSERT_TRUE(dialog->Create());
  EXPECT_EQ(dialog->from->GetWindowText(), L"-2,5");
  EXPECT_EQ(dialog->to->GetWindowText(), L"1,125");
  dialog->to->SetWindowText(L"12,75");
  ::SendMessageW(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog->ok->GetHandle()));
  EXPECT_EQ(settings->values.scaleFrom, -2.5);
  EXPECT_EQ(settings->values.scaleTo, 12.75);
  EXPECT_EQ(settings->values.decimalPlaces, 3);
  delete dialog;
}

}  // namespace
