// A grid's rows as text and as Tabulon cells, over a fake table of 3 rows x 3 columns: the
// whole texts for options, separators and selections, quoting read back by a strict reader,
// the progress the host's indicator is told and a cancel, and where the Tabulon gets the rows.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostDocumentObject.h"
#include "tableview/TableRenderer.h"
#include "tableview/TableText.h"
#include "tests/support/HostFixture.h"
#include "tests/tableview/StrictCsv.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TVF::TextOptions;

// The host's progress service as each test wants it, put back afterwards.
class ProgressScript {
 public:
  ProgressScript() : service_(HostFixture::Host().progress()) { service_.ResetRecords(); }
  ~ProgressScript() {
    service_.CancelAtReport(0);
    service_.SetAvailable(true);
    service_.ResetRecords();
  }
  ZefStandIn::ProgressService& operator*() { return service_; }
  ZefStandIn::ProgressService* operator->() { return &service_; }

 private:
  ZefStandIn::ProgressService& service_;
};

class TableTextTest : public ::testing::Test {
 protected:
  explicit TableTextTest(int rows = 3, int columns = 3) : fixture(rows, columns) {
    for (int c = 1; c <= columns; ++c) {
      fixture.table->texts[{0, c}] = L"T" + std::to_wstring(c);
      fixture.table->flags[{0, c}] = 0x10;
    }
    for (int r = 1; r <= rows; ++r) fixture.table->texts[{r, 0}] = L"Row " + std::to_wstring(r);
    renderer = new TVF::TVF_Renderer(fixture.Grid());
    renderer->AddRef();
    renderer->Bind(nullptr, fixture.table, static_cast<ITableStoredRowInfo*>(fixture.table), kMainGridFlag);
  }
  ~TableTextTest() override {
    renderer->Release();
    characters->Release();
  }

  // The texts read through the table's strings, or through its characters.
  void ReadCharacters(bool through) {
    ITableDataManager* data = through ? static_cast<ITableDataManager*>(characters) : fixture.table;
    renderer->Bind(nullptr, data, static_cast<ITableStoredRowInfo*>(fixture.table), kMainGridFlag);
    fixture.table->asked.clear();
  }
  // Whether a data cell's text was asked for as a string.
  bool DataCellAskedAsString() const {
    for (const std::wstring& asked : fixture.table->asked)
      if (asked.rfind(L"text ", 0) == 0 && asked.find(L" 0 ", 4) == std::wstring::npos) return true;
    return false;
  }

  std::wstring Text(TextOptions options, const std::wstring& separator, GridPosition first = {},
                    GridPosition end = {}) {
    std::wostringstream out;
    complete = TVF::BuildCopyText(*renderer, out, options, separator, first, end);
    return out.str();
  }
  void Select(int firstRow, int endRow, int firstColumn, int endColumn) {
    fixture.Grid().Selection()->Set({{firstRow, 1}, {endRow, 1}, {firstColumn, 1}, {endColumn, 1}});
  }

  ProgressScript progress;
  TableTest::GridFixture fixture;
  TVF::TVF_Renderer* renderer;
  TableTest::CharacterTable* characters = new TableTest::CharacterTable(*fixture.table);
  bool complete = false;
};

TEST_F(TableTextTest, WholeTextsForOptionsSeparatorsAndSelections) {
  struct Case {
    const char* name;
    TextOptions options;
    const wchar_t* separator;
    int selection[4];  // first row, end row, first column, end column; 0s: none
    bool rowMode;
    GridPosition first, end;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"labels and titles, tab", {true, true}, L"\t", {0, 0, 0, 0}, false, {}, {},
       L"\tT1\tT2\tT3\r\nRow 1\t1,1\t1,2\t1,3\r\nRow 2\t2,1\t2,2\t2,3\r\nRow 3\t3,1\t3,2\t3,3\r\n"},
      {"titles only, semicolon", {false, true}, L";", {0, 0, 0, 0}, false, {}, {},
       L"T1;T2;T3\r\n1,1;1,2;1,3\r\n2,1;2,2;2,3\r\n3,1;3,2;3,3\r\n"},
      {"labels only", {true, false}, L";", {0, 0, 0, 0}, false, {}, {},
       L"Row 1;1,1;1,2;1,3\r\nRow 2;2,1;2,2;2,3\r\nRow 3;3,1;3,2;3,3\r\n"},
      {"neither", {false, false}, L"\t", {0, 0, 0, 0}, false, {}, {}, L"1,1\t1,2\t1,3\r\n2,1\t2,2\t2,3\r\n3,1\t3,2\t3,3\r\n"},
      {"rows 2 and 3", {false, true}, L"\t", {0, 0, 0, 0}, false, {2, 1}, {4, 1},
       L"T1\tT2\tT3\r\n2,1\t2,2\t2,3\r\n3,1\t3,2\t3,3\r\n"},
      {"columns 2 and 3, row mode off", {false, true}, L"\t", {1, 4, 2, 4}, false, {1, 1}, {4, 1},
       L"T2\tT3\r\n1,2\t1,3\r\n2,2\t2,3\r\n3,2\t3,3\r\n"},
      {"columns 2 and 3 with labels", {true, false}, L"\t", {2, 3, 2, 4}, false, {2, 1}, {3, 1}, L"2,2\t2,3\r\n"},
      {"columns 2 and 3, row mode on", {false, false}, L"\t", {2, 3, 2, 4}, true, {2, 1}, {3, 1}, L"2,1\t2,2\t2,3\r\n"},
      {"end beyond the rows", {false, false}, L"\t", {0, 0, 0, 0}, false, {3, 1}, {9, 1}, L"3,1\t3,2\t3,3\r\n"},
  };
  for (bool throughCharacters : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(throughCharacters ? "the cells' characters" : "the cells' strings");
      ReadCharacters(throughCharacters);
      if (c.selection[1] > 0)
        Select(c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
      else
        fixture.Grid().Selection()->Clear();
      fixture.Grid().Options.RowSelectMode = c.rowMode;
      EXPECT_EQ(Text(c.options, c.separator, c.first, c.end), c.expected) << c.name;
      EXPECT_TRUE(complete) << c.name;
      EXPECT_EQ(DataCellAskedAsString(), !throughCharacters) << c.name;
    }
}

TEST_F(TableTextTest, FieldsWithSeparatorsQuotesAndLineEndsAreQuotedAndReadBack) {
  fixture.table->texts[{1, 2}] = L"a\tb";
  fixture.table->texts[{2, 2}] = L"say \"hi\"";
  fixture.table->texts[{3, 2}] = L"x\r\ny";
  fixture.table->texts[{3, 3}] = L"lone\nfeed";
  fixture.table->texts[{1, 3}] = L"a;b";  // not the separator here
  for (bool throughCharacters : {false, true}) {
    SCOPED_TRACE(throughCharacters ? "the cells' characters" : "the cells' strings");
    ReadCharacters(throughCharacters);
    const std::wstring text = Text({true, true}, L"\t");
    EXPECT_EQ(text,
              L"\tT1\tT2\tT3\r\n"
              L"Row 1\t1,1\t\"a\tb\"\ta;b\r\n"
              L"Row 2\t2,1\t\"say \"\"hi\"\"\"\t2,3\r\n"
              L"Row 3\t3,1\t\"x\r\ny\"\t\"lone\nfeed\"\r\n");
    const auto records = TableTest::ReadStrictCsv(text, L"\t");
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 4u);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        auto found = fixture.table->texts.find({r, c});
        const std::wstring cell = found != fixture.table->texts.end() ? found->second
                                                                      : std::to_wstring(r) + L"," + std::to_wstring(c);
        EXPECT_EQ((*records)[r][c], cell) << r << "," << c;
      }
  }
  EXPECT_EQ(TVF::QuoteField(L"1;5", L";"), L"\"1;5\"");  // a list separator equal to the decimal one
  EXPECT_EQ(TVF::QuoteField(L"-12.5", L";"), L"-12.5");
}

TEST_F(TableTextTest, ChannelCellsGiveTitlesAndPlaceholdersGiveNothing) {
  fixture.Grid().ChannelTitles = {{0, L"Pressure"}, {2, L"Flow"}};
  fixture.table->texts[{1, 1}] = L"2";
  fixture.table->flags[{1, 1}] = 0x08;
  fixture.table->texts[{1, 2}] = L"-1";
  fixture.table->flags[{1, 2}] = 0x08;
  fixture.table->flags[{1, 3}] = 0x80;
  fixture.table->unanswered = {{2, 1}};  // a cell left unanswered shows nothing
  for (bool throughCharacters : {false, true}) {
    ReadCharacters(throughCharacters);
    EXPECT_EQ(Text({false, false}, L"\t", {1, 1}, {3, 1}), L"Flow\t\t\r\n\t2,2\t2,3\r\n") << throughCharacters;
  }
}

TEST_F(TableTextTest, AnEmptyColumnRangeGivesNoText) {
  fixture.table->columns = 1;  // the row labels alone, and they are not included
  EXPECT_EQ(Text({false, true}, L"\t"), L"");
}

TEST_F(TableTextTest, ProgressReportsEachPercentageWithItsText) {
  Text({false, false}, L"\t");
  Text({false, false}, L"\t");
  ASSERT_EQ(progress->Records().size(), 2u);
  // The first copy may find its first percentage reported last by an earlier one; it ends at
  // 75 all the same, so the second copy reports every step.
  EXPECT_EQ(progress->Records()[0].percents.back(), 75);
  for (const ZefStandIn::ProgressRecord& record : progress->Records()) {
    EXPECT_EQ(record.title, L"Copying");
    EXPECT_TRUE(record.closed);
  }
  EXPECT_EQ(progress->Records()[1].percents, (std::vector<LONG>{25, 50, 75}));
  EXPECT_EQ(progress->Records()[1].texts, (std::vector<std::wstring>{L"25 %", L"50 %", L"75 %"}));
}

// The last percentage is the operation's, not the call's: a copy whose only percentage is the
// one the copy before it reported last reports nothing.
TEST_F(TableTextTest, ACopyDoesNotReportAgainThePercentageTheLastCopyEndedAt) {
  Text({false, false}, L"\t");  // 3 rows: ends at 75 whatever came before
  fixture.SetDataRows(1);        // a header row and one data row: 50 after it
  Text({false, false}, L"\t");
  Text({false, false}, L"\t");
  ASSERT_EQ(progress->Records().size(), 3u);
  EXPECT_EQ(progress->Records()[1].percents, (std::vector<LONG>{50}));
  EXPECT_TRUE(progress->Records()[2].percents.empty());
  EXPECT_TRUE(progress->Records()[2].texts.empty());
}

class LongTableTextTest : public TableTextTest {
 protected:
  LongTableTextTest() : TableTextTest(9, 2) {}  // n = 10: a report after every row
};

TEST_F(LongTableTextTest, ACancelAtTheKthReportKeepsKRows) {
  for (int k : {1, 3}) {
    progress->CancelAtReport(k);
    const std::wstring text = Text({false, false}, L"\t");
    EXPECT_FALSE(complete);
    const auto records = TableTest::ReadStrictCsv(text, L"\t");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), static_cast<size_t>(k));
  }
}

TEST_F(LongTableTextTest, WithoutAProgressServiceEveryRowIsWritten) {
  progress->SetAvailable(false);
  const auto records = TableTest::ReadStrictCsv(Text({false, false}, L"\t"), L"\t");
  EXPECT_TRUE(complete);
  ASSERT_TRUE(records);
  EXPECT_EQ(records->size(), 9u);
  EXPECT_TRUE(progress->Records().empty());
}

// The Tabulon ----------------------------------------------------------------------------------

class TabulonTest : public TableTextTest {
 protected:
  TabulonTest() : sheet(new ZefStandIn::TabulonSheet) { sheet->AddRef(); }
  ~TabulonTest() override { sheet->Release(); }
  bool Add(TextOptions options) { return TVF::AddAllRowsToTabulon(*renderer, sheet, options); }
  // The rows of the sheet that hold something.
  std::vector<LONG> UsedRows() const {
    std::vector<LONG> rows;
    for (const auto& cell : sheet->Dump())
      if (rows.empty() || rows.back() != cell.first.first) rows.push_back(cell.first.first);
    return rows;
  }
  ZefStandIn::TabulonSheet* sheet;
};

TEST_F(TabulonTest, AnEmptySheetTakesTitlesAtRow3AndTheNextBlockAfterOneFreeRow) {
  EXPECT_TRUE(Add({true, true}));
  EXPECT_EQ(sheet->At(3, 0), L"");
  EXPECT_EQ(sheet->At(3, 1), L"T1");
  EXPECT_EQ(sheet->At(4, 0), L"Row 1");
  EXPECT_EQ(sheet->At(6, 3), L"3,3");
  EXPECT_TRUE(Add({false, true}));
  EXPECT_EQ(sheet->At(8, 0), L"T1");
  EXPECT_EQ(sheet->At(11, 2), L"3,3");
  EXPECT_EQ(UsedRows(), (std::vector<LONG>{3, 4, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(progress->Records().back().title, L"Adding to Tabulon");
}

TEST_F(TabulonTest, WithoutTitlesTheDataStartAtTheStartRow) {
  sheet->Put(2, 25, L"used");  // the last scanned column counts
  EXPECT_TRUE(Add({false, false}));
  EXPECT_EQ(UsedRows(), (std::vector<LONG>{2, 4, 5, 6}));
  EXPECT_EQ(sheet->At(4, 0), L"1,1");
}

TEST_F(TabulonTest, ASelectionOfColumnsStartsAtTabulonColumn0) {
  Select(2, 3, 2, 4);
  EXPECT_TRUE(TVF::AddRowsToTabulon(*renderer, sheet, {false, true}, {2, 1}, {3, 1}));
  EXPECT_EQ(sheet->At(3, 0), L"T2");
  EXPECT_EQ(sheet->At(4, 0), L"2,2");
  EXPECT_EQ(sheet->At(4, 1), L"2,3");
  EXPECT_EQ(sheet->Dump().size(), 4u);
}

TEST_F(TabulonTest, AFullSheetTakesNothing) {
  for (LONG row = 2; row < TVF::kTabulonRowLimit; ++row) sheet->Put(row, row % 26, L"x");
  const size_t before = sheet->Dump().size();
  EXPECT_FALSE(Add({true, true}));
  EXPECT_FALSE(Add({false, false}));
  EXPECT_EQ(sheet->Dump().size(), before);
}

TEST_F(TabulonTest, AtTheLimitOnlyTheTitleRowFits) {
  for (LONG row = 2; row <= 16380; ++row) sheet->Put(row, 0, L"x");
  EXPECT_FALSE(Add({false, true}));
  EXPECT_EQ(sheet->At(16382, 0), L"T1");
  EXPECT_EQ(sheet->Dump().size(), 16379u + 3u);
}

TEST_F(TabulonTest, ACancelKeepsTheRowsWrittenAndAnswersTrue) {
  // A whole transfer elsewhere first: it ends at 75, whatever the transfers before it left, so
  // the first row's 25 is reported below.
  ZefStandIn::TabulonSheet* other = new ZefStandIn::TabulonSheet;
  other->AddRef();
  EXPECT_TRUE(TVF::AddAllRowsToTabulon(*renderer, other, {false, false}));
  other->Release();
  progress->CancelAtReport(1);
  EXPECT_TRUE(Add({false, false}));
  EXPECT_EQ(UsedRows(), (std::vector<LONG>{3}));
}

}  // namespace
