// The Table View's text export into real files: the bytes of the lines, the host's progress
// with its cancel, and the failures that leave no file and are told once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/document/TableViewData.h"
#include "platform/zef/DocumentHost.h"
#include "tests/analysis/document/FakeTableSource.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using TableTest::FakeTableSource;
using Vasora::VSTableViewData;

// These numbers serve both as column flags in SetUp and as measurement keys in AddGroups.
constexpr std::int32_t kMaxPressure = 0;
constexpr std::int32_t kEdp = 7;
constexpr std::int32_t kCyclesUsed = 16;

// Any failure to get the attributes counts as absent, and a folder would count as present.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Contents(const std::wstring& path) {
  // Opened in binary so that the "\r\n" line ends arrive unchanged. A file that cannot be opened
  // reads as an empty string.
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary);
  file << bytes;
}

class TableExport : public ::testing::Test {
 protected:
  // The host and its progress service are shared between tests, so records, cancel point and
  // availability are set afresh here. A cancel point of 0 means no cancel.
  void SetUp() override {
    HostFixture::Host().progress().ResetRecords();
    HostFixture::Host().progress().CancelAtReport(0);
    HostFixture::Host().progress().SetAvailable(true);
    // The table takes ownership of the source, but the raw pointer is kept so that tests can still
    // change settings, groups and unit afterwards. It must not be used once the table is gone.
    source_ = new FakeTableSource;
    source_->settings.columnShown[kMaxPressure] = true;
    source_->settings.columnShown[kEdp] = true;
    source_->settings.cyclesToAverage = 3;
    table_ = VSTableViewData::Create(std::unique_ptr<FakeTableSource>(source_));
    path_ = folder_.Path() + L"\\table.txt";
  }
  // Puts the shared progress service back to available and not cancelling, even after a failed
  // test, so that later tests do not inherit the change.
  void TearDown() override {
    HostFixture::Host().progress().CancelAtReport(0);
    HostFixture::Host().progress().SetAvailable(true);
  }
  void AddGroups(int count) {
    // There are three rows of values, so count must not exceed 3. The second group's NaN stands
    // for a pressure that could not be measured. The groups start at 1, 4 and 7, which the export
    // shows as times 12:00:01 and 12:00:04 and as First Cycle 2 and 5.
    const double values[][2] = {{120.5, 100}, {std::nan(""), 0.5}, {118, 12.25}};
    for (int i = 0; i < count; ++i)
      source_->AddGroup(0, 1 + 3 * i, {{{kMaxPressure, values[i][0]}, {kEdp, values[i][1]}, {kCyclesUsed, 3}}, 3});
  }
  void ShowSummary(bool on) { source_->settings.columnShown[Vasora::kShowSummaryRows] = on; }

  ChildProcess::ScratchFolder folder_;
  FakeTableSource* source_ = nullptr;  // owned by the table
  MVN::COMPtr<VSTableViewData> table_;
  std::wstring path_;
};

// The leading tab is the empty heading over the row names, which is why each data line starts with
// its number or summary name.
const char kHeader[] = "\tTimeDate\tMax Pressure (mmHg)\tEDP (mmHg)\tFirst Cycle\tLast Cycle\tUsed\r\n";

TEST_F(TableExport, AnEmptyTableWithoutSummaryIsOneHeaderLine) {
  ShowSummary(false);
  EXPECT_TRUE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
  EXPECT_EQ(Contents(path_), kHeader);
}

TEST_F(TableExport, TwoGroupsWithTheSummaryGiveTheGroupsAnEmptyLineAndTheSummaryGrid) {
  AddGroups(2);
  ShowSummary(true);
  // Called after the groups are added, so that both of them are in the summary.
  table_->ComputeSummary();
  EXPECT_TRUE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
  // The NaN is written as a single space and left out of the summary: Max Pressure has a count of
  // 1 and an average of 120.5, its only value. EDP averages (100 + 0.5) / 2 = 50.25, written with
  // six figures as 50.2500.
  const std::string expected = std::string(kHeader) +
                               "1\t12:00:01\t120.500\t100.000\t2\t4\t3\r\n"
                               "2\t12:00:04\t \t0.500000\t5\t7\t3\r\n"
                               "\r\n" +
                               kHeader +
                               "Avg\t\t120.500\t50.2500\t\t\t\r\n"
                               "Min\t\t120.500\t0.500000\t\t\t\r\n"
                               "Max\t\t120.500\t100.000\t\t\t\r\n"
                               "Count\t2\t1\t2\t2\t2\t2\r\n";
  EXPECT_EQ(Contents(path_), expected);
}

TEST_F(TableExport, TheProgressShowsEachNewPercentage) {
  AddGroups(3);
  ShowSummary(false);
  EXPECT_TRUE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
  const auto& records = HostFixture::Host().progress().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].title, L"Exporting Table View");
  // Four equal steps fit the four lines of this export, the header and three groups.
  EXPECT_EQ(records[0].texts, (std::vector<std::wstring>{L"25 %", L"50 %", L"75 %", L"100 %"}));
  EXPECT_EQ(records[0].percents, (std::vector<LONG>{25, 50, 75, 100}));
  EXPECT_TRUE(records[0].closed);
}

TEST_F(TableExport, CancellingLeavesNoFileNotEvenTheOneThatWasThere) {
  AddGroups(3);
  // Both passes use the same path. The first leaves no file, so the second has to write its own
  // before exporting over it.
  for (bool earlierFile : {false, true}) {
    SCOPED_TRACE(earlierFile ? "a file was there" : "no file was there");
    if (earlierFile) WriteFile(path_, "earlier");
    // The second report comes at 50 %, so the export is stopped midway and has a partly written
    // result to remove.
    HostFixture::Host().progress().CancelAtReport(2);
    EXPECT_FALSE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
    EXPECT_FALSE(Exists(path_));
    // A cancel is the user's own choice, so the export answers false but shows no error box.
    EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());
  }
}

TEST_F(TableExport, WithoutAProgressServiceTheWholeTableIsWritten) {
  AddGroups(3);
  ShowSummary(true);
  HostFixture::Host().progress().SetAvailable(false);
  table_->ComputeSummary();
  EXPECT_TRUE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
  const std::string text = Contents(path_);
  // Max Pressure counts 2 of the 3 groups because one of its values is NaN; the other columns
  // count all 3.
  const std::string last = "Count\t3\t2\t3\t3\t3\t3\r\n";
  ASSERT_GT(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  // The header, 3 groups, the empty line, the header again and the 4 summary rows.
  std::size_t lines = 0;
  // Each search resumes two characters on, past the line end just found.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 10u);
}

TEST_F(TableExport, AFileThatCannotBeMadeIsToldOnceAndLeavesNothing) {
  AddGroups(1);
  // The parent folder does not exist, so creating the file fails at once.
  const std::wstring path = folder_.Path() + L"\\no such folder\\table.txt";
  // A real window handle that differs from null, so the check below proves that the owner is
  // passed on to the message box.
  const HWND owner = GetDesktopWindow();
  EXPECT_FALSE(table_->ExportToFile(MVN::String(path.c_str()), owner));
  EXPECT_FALSE(Exists(path));
  const auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"The Table View could not be exported to " + path + L".");
  EXPECT_EQ(boxes[0].caption, L"Vasora");
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(TableExport, CharactersAboveTwoHundredFiftyFiveAreWrittenAsQuestionMarks) {
  AddGroups(1);
  // Set after the groups are added and still found in the header, so the unit is read when
  // exporting.
  source_->unit = L"\u00B5m\u2126";  // micro sign (0xB5), m, ohm sign
  EXPECT_TRUE(table_->ExportToFile(MVN::String(path_.c_str()), nullptr));
  // U+00B5 fits into one byte and is written as 0xB5, while U+2126 does not and becomes "?". In
  // the literal, the escape \xB5 ends before the m because m is not a hexadecimal digit.
  EXPECT_EQ(Contents(path_),
            "\tTimeDate\tMax Pressure (\xB5m?)\tEDP (\xB5m?)\tFirst Cycle\tLast Cycle\tUsed\r\n"
            "1\t12:00:01\t120.500\t100.000\t2\t4\t3\r\n");
}

}  // namespace
