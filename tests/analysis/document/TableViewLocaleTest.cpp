// The Table View with a comma as the user's decimal separator: the cells show it, and the
// summary reads back the texts the cells show. The user's settings are read once per process,
// so the test sets them and runs its checks in a child process of this program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/document/HostQueries.h"
#include "analysis/document/TableViewData.h"
#include "controls/NumberEdits.h"
#include "foundation/LocaleInfo.h"
#include "tests/analysis/document/FakeTableSource.h"
#include "tests/hostbinding/ChildProcess.h"

namespace {

constexpr wchar_t kChildVariable[] = L"VASORA_TABLE_LOCALE_CHILD";

TEST(TableViewLocale, CellsAndSummaryUseACommaAsDecimalSeparator) {
  EXPECT_EQ(ChildProcess::RunUnderCommaDecimals(L"TableViewLocaleChild.*", kChildVariable).exitCode, 0u);
}

TEST(TableViewLocaleChild, Checks) {
  wchar_t flag[4] = {};
  if (!GetEnvironmentVariableW(kChildVariable, flag, 4)) GTEST_SKIP() << "runs as a child of the locale test";
  ASSERT_STREQ(MVN::LocaleInfo::Instance().decimalSeparator, L",");
  auto source = std::make_unique<TableTest::FakeTableSource>();
  source->settings.columnShown[0] = true;  // Max Pressure
  source->AddGroup(0, 1, {{{0, 120.5}}, 1});
  source->AddGroup(0, 2, {{{0, 119.25}}, 1});
  auto table = Vasora::VSTableViewData::Create(std::move(source));
  table->ComputeSummary();
  auto text = [&](ULONG grid, int row) {
    MVN::String cell;
    table->CellText(grid, row, 2, cell);
    return std::wstring(cell.c_str());
  };
  EXPECT_EQ(text(Vasora::kMainGrid, 1), L"120,500");
  EXPECT_EQ(text(Vasora::kMainGrid, 2), L"119,250");
  // The mean of what the cells show: texts read as far as "120" would give 119,500.
  EXPECT_EQ(text(Vasora::kSummaryGrid, 1), L"119,875");
  EXPECT_EQ(text(Vasora::kSummaryGrid, 3), L"120,500");
  // The summary reads a value as its text with the comma reads, without the text.
  for (double value : {120.5, 0.000123456, -2.5, 123456789.0, 0.25}) {
    for (std::int32_t figures : {1, 3, 6, 17}) {
      SCOPED_TRACE(testing::Message() << value << " at " << figures << " figures");
      double read = 0;
      ASSERT_TRUE(Vasora::ReadTableValue(value, {figures, 1}, read));
      EXPECT_EQ(read, ParseUserNumber(Vasora::FormatTableValue(value, {figures, 1}).c_str()));
    }
  }
  // A text of plain figures reads with the comma as ParseUserNumber reads it: the point of the
  // host's time texts ends the number.
  for (const wchar_t* text : {L"1.008000 s", L"120,5", L"-0,25", L"3,5.5", L"86397,584000 s"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    double read = 0;
    ASSERT_TRUE(Vasora::ReadUserNumber(text, read));
    EXPECT_EQ(read, ParseUserNumber(text));
  }
}

}  // namespace
