// The preview's formula texts with a comma as the user's decimal separator: the host's
// calculation engine reads the classic locale's numbers whatever the user's are. The user's
// settings are read once per process, so the checks run in a child process of this program.
#include <gtest/gtest.h>

#include "foundation/LocaleInfo.h"
#include "tests/hostbinding/ChildProcess.h"
#include "views/CyclePreview.h"

namespace {

constexpr wchar_t kChildVariable[] = L"VASORA_PREVIEW_LOCALE_CHILD";

TEST(CyclePreviewLocale, FormulaNumbersKeepTheirPointUnderACommaLocale) {
  EXPECT_EQ(ChildProcess::RunUnderCommaDecimals(L"CyclePreviewLocaleChild.*", kChildVariable).exitCode, 0u);
}

TEST(CyclePreviewLocaleChild, Checks) {
  wchar_t flag[4] = {};
  if (!GetEnvironmentVariableW(kChildVariable, flag, 4)) GTEST_SKIP() << "runs as a child of the locale test";
  ASSERT_STREQ(MVN::LocaleInfo::Instance().decimalSeparator, L",");
  Vasora::AnalysisSettings s;
  s.SetDefaults();
  s.channel = 0;
  s.minPeakHeight = 20.5;
  s.minPeriod = 0.25;
  s.smoothingWidth = 0.0002;
  const Vasora::CyclePreviewState state = Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg"));
  EXPECT_STREQ(state.sourceFormula.c_str(), L"SmoothSec( Ch1 , 0.0002)");
  EXPECT_STREQ(state.commentFormula.c_str(), L"EventInterp(VSCom(peakcyc( Ch1 , 20.5 , 0.25), 3, 1 ),1)");
}

}  // namespace
