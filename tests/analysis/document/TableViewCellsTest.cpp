// The Table View's data model: its cells (headers with units, values at their figures, the
// fallbacks of a group without a record), its analysis enumerators cached per output, the summary
// rows, and the model as a COM object; over a small fake document, and over the module's
// document analysing a synthetic recording in the stand-in host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/document/Doc.h"
#include "analysis/document/HostQueries.h"
#include "analysis/document/TableViewData.h"
#include "analysis/measure/CycleRecord.h"
#include "controls/NumberEdits.h"
#include "tests/analysis/document/FakeTableSource.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestOnlineSink.h"
#include "platform/zef/DocumentHost.h"

namespace {

using TableTest::FakeTableSource;
using TableTest::GroupValues;
using Vasora::kMainGrid;
using Vasora::kSummaryGrid;
using Vasora::VSTableViewData;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Outputs of the ventricular columns used here: Max Pressure (column id 1), EDP (id 3), Used.
constexpr std::int32_t kMaxPressure = 0;
constexpr std::int32_t kEdp = 7;
constexpr std::int32_t kCyclesUsed = 16;

// A model over a fake source, which the test keeps a pointer to.
struct Table {
  explicit Table(std::unique_ptr<FakeTableSource> made = std::make_unique<FakeTableSource>())
      : source(made.get()), model(VSTableViewData::Create(std::move(made))) {}
  std::wstring Text(ULONG grid, int row, int column) {
    MVN::String text;
    EXPECT_EQ(model->CellText(grid, row, column, text), S_OK) << grid << " " << row << " " << column;
    return text.c_str();
  }
  ULONG Columns() {
    ULONG count = 0;
    model->GetCount(kMainGrid, &count);
    return count;
  }
  FakeTableSource* source;
  MVN::COMPtr<VSTableViewData> model;
};

// Ventricular pressure, Max Pressure and EDP shown, 3 cycles to average; the columns are
// TimeDate, Max Pressure, EDP, First Cycle, Last Cycle, Used. Row 1 and 2 are groups 0 and 1 of
// record 0, row 3 a group whose record gives no analysis, row 4 a group whose record holds no
// cycle.
std::unique_ptr<FakeTableSource> FourGroups() {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->settings.columnShown[kEdp] = true;
  source->settings.cyclesToAverage = 3;
  source->AddGroup(0, 1, {{{kMaxPressure, 120.5}, {kEdp, 100}, {kCyclesUsed, 2}}, 2});
  source->AddGroup(0, 4, {{{kMaxPressure, kNaN}, {kEdp, 0.5}, {kCyclesUsed, 3}}, 3});
  source->AddGroupWithoutRecord(9, 7);
  source->AddGroup(1, 10, {{{kMaxPressure, 50}, {kCyclesUsed, 0}}, 0});
  return source;
}

struct CellCase {
  const char* name;
  ULONG grid;
  int row;
  int column;
  std::int32_t edpFigures;  // 0: the default
  const wchar_t* text;
};

TEST(TableCells, EveryKindOfCellShowsItsText) {
  const CellCase cases[] = {
      {"the row-header column's header", kMainGrid, 0, 0, 0, L""},
      {"TimeDate without a unit", kMainGrid, 0, 1, 0, L"TimeDate"},
      {"a measurement with its unit", kMainGrid, 0, 2, 0, L"Max Pressure (mmHg)"},
      {"column 3 ventricular", kMainGrid, 0, 3, 0, L"EDP (mmHg)"},
      {"First Cycle", kMainGrid, 0, 4, 0, L"First Cycle"},
      {"Used without a unit", kMainGrid, 0, 6, 0, L"Used"},
      {"the summary's headers", kSummaryGrid, 0, 2, 0, L"Max Pressure (mmHg)"},
      {"a header beyond the columns", kMainGrid, 0, 7, 0, L""},
      {"a cell beyond the columns", kMainGrid, 1, 7, 0, L""},
      {"the time of the group's first cycle", kMainGrid, 1, 1, 0, L"12:00:01"},
      {"6 figures by default", kMainGrid, 1, 2, 0, L"120.500"},
      {"grid flag 0 is the main grid", 0, 1, 2, 0, L"120.500"},
      {"a user's change (bit 1) is still the main grid", kMainGrid | 1, 1, 2, 0, L"120.500"},
      {"NaN", kMainGrid, 2, 2, 0, L" "},
      {"100 with 3 figures", kMainGrid, 1, 3, 3, L"100"},
      {"0.5 with 4 figures", kMainGrid, 2, 3, 4, L"0.5000"},
      {"First Cycle is one based", kMainGrid, 2, 4, 0, L"5"},
      {"Last Cycle adds the cycles to average", kMainGrid, 2, 5, 0, L"7"},
      {"Used from the record", kMainGrid, 1, 6, 0, L"2"},
      {"no record: the measurement is empty", kMainGrid, 3, 2, 0, L""},
      {"no record: Used shows the cycles to average", kMainGrid, 3, 6, 0, L"3"},
      {"no record: the time still shows", kMainGrid, 3, 1, 0, L"12:00:07"},
      {"no cycle in the record: empty", kMainGrid, 4, 2, 0, L""},
      {"no cycle in the record: Used shows the cycles to average", kMainGrid, 4, 6, 0, L"3"},
      {"a main row header", kMainGrid, 2, 0, 0, L"2"},
      {"Avg", kSummaryGrid, 1, 0, 0, L"Avg"},
      {"Min", kSummaryGrid, 2, 0, 0, L"Min"},
      {"Max", kSummaryGrid, 3, 0, 0, L"Max"},
      {"Count", kSummaryGrid, 4, 0, 0, L"Count"},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    Table table(FourGroups());
    EXPECT_EQ(table.Columns(), 7u);
    if (c.edpFigures) table.model->Settings().FormatFor(3).significantFigures = c.edpFigures;
    EXPECT_EQ(table.Text(c.grid, c.row, c.column), c.text);
  }
}

// Every cell of both grids, row by row as an export reads them (so a cell follows one of
// another kind), with the rows and columns beyond the table: the characters are the text.
TEST(TableCells, EachCellsCharactersAreItsTextAndItsResult) {
  Table table(FourGroups());
  table.Columns();
  ITableCellCharacters* characters = nullptr;
  ASSERT_EQ(table.model->QueryInterface(IID_ITableCellCharacters, reinterpret_cast<void**>(&characters)), S_OK);
  auto compareAll = [&](const char* when) {
    SCOPED_TRACE(when);
    for (ULONG grid : {kMainGrid, kSummaryGrid})
      for (int row = -1; row <= 6; ++row)
        for (int column = -1; column <= 8; ++column) {
          MVN::String text;
          const HRESULT expected = table.model->CellText(grid, row, column, text);
          const wchar_t* chars = nullptr;
          EXPECT_EQ(characters->GetCellCharacters(grid, row, column, &chars), expected);
          ASSERT_NE(chars, nullptr);
          EXPECT_EQ(std::wstring(chars), expected == S_OK ? text.c_str() : L"")
              << "grid " << grid << " row " << row << " column " << column;
        }
  };
  compareAll("before the summary: its cells have no statistics");
  table.model->ComputeSummary();
  compareAll("with the summary");
  EXPECT_EQ(characters->GetCellCharacters(kMainGrid, 1, 2, nullptr), E_POINTER);
  characters->Release();
}

TEST(TableCells, AllMeasurementsOffLeaveTheFourFixedColumns) {
  Table table(FourGroups());
  table.source->settings.columnShown[kMaxPressure] = false;
  table.source->settings.columnShown[kEdp] = false;
  EXPECT_EQ(table.Columns(), 5u);
  std::vector<std::wstring> headers;
  for (int column = 1; column < 5; ++column) headers.push_back(table.Text(kMainGrid, 0, column));
  EXPECT_EQ(headers, (std::vector<std::wstring>{L"TimeDate", L"First Cycle", L"Last Cycle", L"Used"}));
}

TEST(TableCells, ArterialPressureNamesAndFillsColumnThreeByTheSameFlag) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.pressureType = Vasora::kArterialPressure;
  source->settings.columnShown[kEdp] = true;
  source->AddGroup(0, 1, {{{9, 62.25}, {kEdp, 1.0}}, 1});
  Table table(std::move(source));
  ASSERT_EQ(table.Columns(), 6u);
  EXPECT_EQ(table.Text(kMainGrid, 0, 2), L"Dicrotic Notch Pressure (mmHg)");
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"62.2500");
}

TEST(TableCells, CellsOfOneRecordShareOneEnumeratorPerOutputAndGiveBackItsLength) {
  Table table(FourGroups());
  table.Columns();
  // Row by row across Max Pressure and EDP, as an export reads them, then back up: each
  // output keeps its own enumerator.
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"120.500");
  EXPECT_EQ(table.Text(kMainGrid, 1, 3), L"100.000");
  EXPECT_EQ(table.Text(kMainGrid, 2, 2), L" ");
  EXPECT_EQ(table.Text(kMainGrid, 2, 3), L"0.500000");
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"120.500");
  EXPECT_EQ(table.source->enumeratorsMade, 2);
  EXPECT_EQ(table.source->ownAlive, 2);
  EXPECT_EQ(table.source->last->lastLimit, FakeTableSource::kRecordLength);
  // The next record lets them go and makes its own.
  EXPECT_EQ(table.Text(kMainGrid, 4, 2), L"");
  EXPECT_EQ(table.source->enumeratorsMade, 3);
  EXPECT_EQ(table.source->ownAlive, 1);
  EXPECT_EQ(table.Text(kMainGrid, 4, 3), L"");
  EXPECT_EQ(table.source->enumeratorsMade, 4);
  // Columns without an output ask for none.
  table.Text(kMainGrid, 1, 1);
  table.Text(kMainGrid, 1, 4);
  table.Text(kMainGrid, 1, 5);
  EXPECT_EQ(table.source->enumeratorsMade, 4);
  EXPECT_EQ(table.source->ownAlive, 2);
}

TEST(TableCells, RowsReadInAnyOrderShowTheirOwnGroupsFromRunsFetchedAtOnce) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->enumeratorsFillBuffers = true;
  constexpr int kGroups = 600;  // more than two runs of records fetched at once
  for (int g = 0; g < kGroups; ++g) source->AddGroup(0, 1 + g, {{{kMaxPressure, 100 + g * 0.25}}, 1});
  Table table(std::move(source));
  table.Columns();
  auto shown = [](int row) { return std::wstring(Vasora::FormatTableValue(100 + (row - 1) * 0.25, {6, 1}).c_str()); };
  for (int row = 1; row <= kGroups; ++row) ASSERT_EQ(table.Text(kMainGrid, row, 2), shown(row)) << row;
  // In order, one fetch serves a run of rows.
  EXPECT_EQ(table.source->last->nextCalls, 3);
  // Backwards, across the runs' edges and back to the start: each row still its own group.
  for (int row : {599, 1, 300, 257, 256, 600, 2}) EXPECT_EQ(table.Text(kMainGrid, row, 2), shown(row)) << row;
  EXPECT_EQ(table.source->enumeratorsMade, 1);
}

// The bulk reader's characters come from runs of rows read at once: across the runs' edges, and
// after a format, the column list or the document's settings changed, they are still each
// cell's text.
TEST(TableCells, CharactersReadInRunsFollowTheFormatsTheColumnsAndTheSettings) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->settings.columnShown[kEdp] = true;
  constexpr int kGroups = 5000;  // several runs
  for (int g = 0; g < kGroups; ++g)
    source->AddGroup(0, 1 + g, {{{kMaxPressure, 100 + g * 0.125}, {kEdp, g % 7 ? 3.0 / (g + 1) : kNaN}, {kCyclesUsed, 1}}, 1});
  Table table(std::move(source));
  ITableCellCharacters* characters = nullptr;
  ASSERT_EQ(table.model->QueryInterface(IID_ITableCellCharacters, reinterpret_cast<void**>(&characters)), S_OK);
  auto compare = [&](const char* when, std::vector<int> rows) {
    SCOPED_TRACE(when);
    const int columns = static_cast<int>(table.Columns());
    int differences = 0;
    for (int row : rows)
      for (int column = 0; column < columns && differences < 5; ++column) {
        const wchar_t* chars = nullptr;
        ASSERT_EQ(characters->GetCellCharacters(kMainGrid, row, column, &chars), S_OK);
        const std::wstring text = table.Text(kMainGrid, row, column);
        if (text == chars) continue;
        ADD_FAILURE() << "row " << row << ", column " << column << ": " << testing::PrintToString(std::wstring(chars))
                      << ", the text " << testing::PrintToString(text);
        ++differences;
      }
  };
  std::vector<int> every;
  for (int row = 1; row <= kGroups; ++row) every.push_back(row);
  compare("in order", every);
  compare("backwards and across the runs", {4999, 1, 512, 513, 2049, 2048, 3, 5000});
  table.model->Settings().FormatFor(1).significantFigures = 3;
  compare("Max Pressure at 3 figures", {5000, 4999, 1});
  table.source->settings.columnShown[kEdp] = false;
  compare("EDP not shown", {5000, 1});
  table.source->settings.cyclesToAverage = 4;
  compare("4 cycles to average", {5000, 4998});
  characters->Release();
}

// A row's cells at once are what the cells give one by one, each text kept until the next call.
TEST(TableCells, ARowsCharactersAndFlagsAreEachCellsOwn) {
  Table table(FourGroups());
  table.Columns();
  table.model->ComputeSummary();
  ITableRowCharacters* rows = nullptr;
  ASSERT_EQ(table.model->QueryInterface(IID_ITableRowCharacters, reinterpret_cast<void**>(&rows)), S_OK);
  const std::vector<int> columns = {0, 1, 2, 3, 4, 5, 6, 7, -1, 2};
  for (ULONG grid : {kMainGrid, kSummaryGrid}) {
    for (int row = -1; row <= 6; ++row) {
      SCOPED_TRACE(testing::Message() << "grid " << grid << ", row " << row);
      std::vector<const wchar_t*> texts(columns.size(), nullptr);
      std::vector<ULONG> flags(columns.size(), 99);
      ASSERT_EQ(rows->GetRowCharacters(grid, row, columns.data(), static_cast<ULONG>(columns.size()), texts.data(),
                                       flags.data()),
                S_OK);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        ULONG expectedFlags = 0;
        table.model->GetCellFlags(grid, row, columns[i], &expectedFlags);
        EXPECT_EQ(flags[i], expectedFlags) << columns[i];
        EXPECT_EQ(std::wstring(texts[i]), table.Text(grid, row, columns[i])) << columns[i];
      }
    }
  }
  const int column = 2;
  const wchar_t* text = nullptr;
  ULONG flag = 0;
  EXPECT_EQ(rows->GetRowCharacters(kMainGrid, 1, nullptr, 1, &text, &flag), E_POINTER);
  EXPECT_EQ(rows->GetRowCharacters(kMainGrid, 1, &column, 1, nullptr, &flag), E_POINTER);
  EXPECT_EQ(rows->GetRowCharacters(kMainGrid, 1, &column, 1, &text, nullptr), E_POINTER);
  EXPECT_EQ(rows->GetRowCharacters(kMainGrid, 1, nullptr, 0, nullptr, nullptr), S_OK);
  rows->Release();
}

// The values the summary read stay for the cells read after it (the exports read every cell
// once more), without another enumerator, until the summary is made again.
TEST(TableSummary, TheValuesItReadServeTheCellsReadAfterIt) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->settings.columnShown[kEdp] = true;
  for (int g = 0; g < 600; ++g) source->AddGroup(0, 1 + g, {{{kMaxPressure, 100 + g}, {kEdp, 1.5}, {kCyclesUsed, 1}}, 1});
  Table table(std::move(source));
  table.Columns();
  table.model->ComputeSummary();
  const int made = table.source->enumeratorsMade;
  EXPECT_EQ(made, 3);  // Max Pressure, EDP and Used
  for (int row = 1; row <= 600; ++row) {
    ASSERT_EQ(table.Text(kMainGrid, row, 2), Vasora::FormatTableValue(100 + row - 1, {6, 1}).c_str()) << row;
    ASSERT_EQ(table.Text(kMainGrid, row, 3), L"1.50000") << row;
  }
  EXPECT_EQ(table.source->enumeratorsMade, made);
  // The record measured again: the summary made again reads it afresh.
  table.source->values[0][0].outputs[kMaxPressure] = 50;
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"100.000");
  table.model->ComputeSummary();
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"50.0000");
  EXPECT_EQ(table.Text(kSummaryGrid, 2, 2), L"50.0000");
}

TEST(TableSummary, StatisticsOverTheShownTextsCountOnlyWhatShows) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->AddGroup(0, 1, {{{kMaxPressure, 1.5}, {kCyclesUsed, 1}}, 1});
  source->AddGroup(0, 2, {{{kMaxPressure, kNaN}, {kCyclesUsed, 1}}, 1});
  source->AddGroup(0, 3, {{{kMaxPressure, 2.25}, {kCyclesUsed, 1}}, 1});
  Table table(std::move(source));
  table.model->ComputeSummary();
  // Max Pressure: Avg, Min, Max over 1.5 and 2.25; the NaN is left out.
  EXPECT_EQ(table.Text(kSummaryGrid, 1, 2), L"1.87500");
  EXPECT_EQ(table.Text(kSummaryGrid, 2, 2), L"1.50000");
  EXPECT_EQ(table.Text(kSummaryGrid, 3, 2), L"2.25000");
  EXPECT_EQ(table.Text(kSummaryGrid, 4, 2), L"2");
  // TimeDate (a text), First Cycle and Used: the count of cells that show, nothing else.
  for (int column : {1, 3, 5}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(table.Text(kSummaryGrid, 1, column), L"");
    EXPECT_EQ(table.Text(kSummaryGrid, 3, column), L"");
    EXPECT_EQ(table.Text(kSummaryGrid, 4, column), L"3");
  }
}

TEST(TableSummary, EachCellCountsAsItsTextReads) {
  // Ties and carries at two figures, both zeros, the exponent forms, a float's range, a NaN.
  const double values[] = {1.25, 1.35, -0.0, 0.0, 0.000123456, 9.96, 123456789, 1e-300, 2.5e38, -7.45, kNaN, 0.5};
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  for (double value : values) source->AddGroup(0, 1, {{{kMaxPressure, value}}, 1});
  Table table(std::move(source));
  table.model->Settings().FormatFor(1).significantFigures = 2;
  table.Columns();
  // The statistics of the texts as a user reads them.
  double sum = 0;
  int count = 0;
  float minimum = FLT_MAX;
  float maximum = -FLT_MAX;
  for (int row = 1; row <= static_cast<int>(std::size(values)); ++row) {
    const std::wstring text = table.Text(kMainGrid, row, 2);
    if (text == L" ") continue;
    const double value = ParseUserNumber(text.c_str());
    ++count;
    sum += value;
    minimum = std::min(minimum, static_cast<float>(value));
    maximum = std::max(maximum, static_cast<float>(value));
  }
  table.model->ComputeSummary();
  // Shown to the last bit of each statistic.
  table.model->Settings().FormatFor(1).significantFigures = 17;
  EXPECT_EQ(table.Text(kSummaryGrid, 1, 2), Vasora::FormatTableValue(sum / count, {17, 1}).c_str());
  EXPECT_EQ(table.Text(kSummaryGrid, 2, 2), Vasora::FormatTableValue(minimum, {17, 1}).c_str());
  EXPECT_EQ(table.Text(kSummaryGrid, 3, 2), Vasora::FormatTableValue(maximum, {17, 1}).c_str());
  EXPECT_EQ(table.Text(kSummaryGrid, 4, 2), std::to_wstring(count));
}

TEST(TableSummary, AColumnWithNothingToCountShowsBlanksAndNoCount) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->AddGroup(0, 1, {{{kMaxPressure, kNaN}}, 1});
  Table table(std::move(source));
  table.model->ComputeSummary();
  EXPECT_EQ(table.Text(kSummaryGrid, 1, 2), L" ");
  EXPECT_EQ(table.Text(kSummaryGrid, 4, 2), L"");
}

TEST(TableSummary, MinimumAndMaximumAreSinglePrecision) {
  auto source = std::make_unique<FakeTableSource>();
  source->settings.columnShown[kMaxPressure] = true;
  source->AddGroup(0, 1, {{{kMaxPressure, 123456.783}}, 1});
  source->AddGroup(0, 2, {{{kMaxPressure, 123456.701}}, 1});
  Table table(std::move(source));
  table.model->Settings().FormatFor(1).significantFigures = 9;
  table.Columns();
  EXPECT_EQ(table.Text(kMainGrid, 1, 2), L"123456.783");
  EXPECT_EQ(table.Text(kMainGrid, 2, 2), L"123456.701");
  table.model->ComputeSummary();
  // The nearest floats, 1/128 apart there, differ from both cells in the last digits.
  EXPECT_EQ(table.Text(kSummaryGrid, 3, 2), L"123456.781");
  EXPECT_EQ(table.Text(kSummaryGrid, 2, 2), L"123456.703");
  EXPECT_EQ(table.Text(kSummaryGrid, 1, 2), L"123456.742");
}

TEST(TableSummary, ASummaryFollowsTheLastComputationOnly) {
  Table table(FourGroups());
  table.Columns();
  MVN::String text;
  EXPECT_EQ(table.model->CellText(kSummaryGrid, 1, 2, text), S_FALSE);
  table.model->ComputeSummary();
  EXPECT_EQ(table.Text(kSummaryGrid, 1, 3), L"50.2500");  // EDP: 100 and 0.5
  // A column shown later has no statistics until the next computation.
  table.source->settings.columnShown[1] = true;  // Min Pressure, column id 2
  table.Columns();
  EXPECT_EQ(table.model->CellText(kSummaryGrid, 1, 7, text), S_FALSE);
}

TEST(TableModel, AnswersItsInterfacesAndLetsItsEnumeratorGoWithTheLastReference) {
  int alive = 0;
  auto source = FourGroups();
  source->alive = &alive;
  Table table(std::move(source));
  table.Columns();

  ITableDataManager* data = nullptr;
  ITableStoredRowInfo* rows = nullptr;
  IUnknown* unknown = nullptr;
  void* other = reinterpret_cast<void*>(1);
  ASSERT_EQ(table.model->QueryInterface(IID_ITableDataManager, reinterpret_cast<void**>(&data)), S_OK);
  ASSERT_EQ(table.model->QueryInterface(IID_ITableStoredRowInfo, reinterpret_cast<void**>(&rows)), S_OK);
  ASSERT_EQ(rows->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(data));
  EXPECT_EQ(table.model->QueryInterface(IID_ITableUserActionHandler, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  ULONG count = 0;
  EXPECT_EQ(rows->GetRowCount(kMainGrid, &count), S_OK);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(rows->GetRowCount(kSummaryGrid, &count), S_OK);
  EXPECT_EQ(count, 5u);
  struct FlagCase {
    int row, column;
    ULONG flags;
  };
  for (FlagCase c : {FlagCase{0, 1, 0x10}, FlagCase{1, 0, 0x20}, FlagCase{0, 0, 0}, FlagCase{2, 3, 0}}) {
    ULONG flags = 99;
    EXPECT_EQ(data->GetCellFlags(kSummaryGrid, c.row, c.column, &flags), S_OK);
    EXPECT_EQ(flags, c.flags) << c.row << " " << c.column;
  }
  // A summary cell without statistics leaves the caller's text as it was.
  MVN::IMVNString* text = reinterpret_cast<MVN::IMVNString*>(8);
  EXPECT_EQ(data->GetCellText(kSummaryGrid, 1, 2, &text), S_FALSE);
  EXPECT_EQ(text, reinterpret_cast<MVN::IMVNString*>(8));
  text = nullptr;
  ASSERT_EQ(data->GetCellText(kMainGrid, 1, 2, &text), S_OK);
  EXPECT_EQ(MVN::String().AttachInterface(text), MVN::String(L"120.500"));
  EXPECT_EQ(alive, 1);

  unknown->Release();
  rows->Release();
  data->Release();
  table.model.Release();
  EXPECT_EQ(alive, 0);
}

// The module's document over a synthetic recording, analysed through the Analyze command.
class TableOfADocument : public ::testing::Test {
 protected:
  void SetUp() override { DocumentFixture::RegisterModuleObjects(); }
};

// The analysis record of a group, fetched apart from the model.
bool GroupRecord(Vasora::Doc& doc, const Vasora::CycleGroup& group, std::int32_t output, Vasora::CycleRecord& record) {
  double interval = 0;
  LONG length = 0;
  MVN::COMPtr<ZEF::IEnumEventEx> events = doc.CreateAnalysisEnum(group.groupRecord, output, interval, length);
  if (!events) return false;
  LONG skipped = 0;
  events->Skip(group.recordGroup, &skipped);
  std::vector<std::uint8_t> buffer(sizeof record);
  ULONG fetched = 0;
  LONG position = 0;
  events->Next(static_cast<ULONG>(buffer.size()), length, buffer.data(), &fetched, &position);
  if (fetched != 1) return false;
  std::memcpy(&record, buffer.data(), sizeof record);
  return true;
}

TEST_F(TableOfADocument, EveryRowShowsItsOwnGroupWhateverTheCyclesToAverage) {
  Synthetic::Variation variation;
  variation.amplitudeSd = 0.05;
  for (std::int32_t cycles : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << cycles << " cycles to average");
    DocumentFixture::OpenDocument open(DocumentFixture::VentricularRecording(2, {}, DocumentFixture::kRecordSeconds, variation));
    ASSERT_NE(open.doc, nullptr);
    open.doc->Settings().cyclesToAverage = cycles;
    open.doc->Settings().classifier.classifyAllGood = true;
    open.Host().Execute(DocumentFixture::Command(DocumentFixture::kAnalyze));
    VSTableViewData* table = open.doc->GetTableViewData();
    ASSERT_NE(table, nullptr);
    ULONG columns = 0, rows = 0;
    table->GetCount(kMainGrid, &columns);
    table->GetRowCount(kMainGrid, &rows);
    const std::size_t groups = open.doc->Detector().GroupCount();
    ASSERT_GE(groups, 6u);
    ASSERT_EQ(rows, groups + 1);
    ASSERT_EQ(table->ColumnIdAt(1), 1);  // Max Pressure, column 2
    ASSERT_EQ(table->ColumnIdAt(static_cast<std::int32_t>(columns) - 4), Vasora::kFirstCycleColumn);

    std::vector<std::wstring> shown;
    for (ULONG row = 1; row < rows; ++row) {
      const Vasora::CycleGroup group = open.doc->Detector().GetGroup(row - 1);
      Vasora::CycleRecord record;
      ASSERT_TRUE(GroupRecord(*open.doc, group, kMaxPressure, record)) << row;
      MVN::String text;
      table->CellText(kMainGrid, static_cast<int>(row), 2, text);
      EXPECT_EQ(std::wstring(text.c_str()), Vasora::FormatTableValue(record.outputValue, {6, 1}).c_str()) << row;
      EXPECT_NEAR(record.outputValue, Synthetic::VentricularShape().systolic, 20.0) << row;
      shown.push_back(text.c_str());
      table->CellText(kMainGrid, static_cast<int>(row), static_cast<int>(columns) - 3, text);
      EXPECT_EQ(std::wstring(text.c_str()), std::to_wstring(group.firstCycle + 1)) << row;
      table->CellText(kMainGrid, static_cast<int>(row), static_cast<int>(columns) - 1, text);
      EXPECT_EQ(std::wstring(text.c_str()), std::to_wstring(cycles)) << row;
    }
    // The beats vary: a row that showed another group's record would show another value.
    EXPECT_GT(std::set<std::wstring>(shown.begin(), shown.end()).size(), shown.size() / 2);
  }
}

TEST_F(TableOfADocument, OneHostCalculationServesARunOfCellsOfOneRecordAndMeasurement) {
  DocumentFixture::OpenDocument open(2);
  ASSERT_NE(open.doc, nullptr);
  open.Host().Execute(DocumentFixture::Command(DocumentFixture::kAnalyze));
  VSTableViewData* table = open.doc->GetTableViewData();
  ULONG columns = 0, rows = 0;
  table->GetCount(kMainGrid, &columns);
  table->GetRowCount(kMainGrid, &rows);
  ASSERT_GT(rows, 10u);
  auto calculations = [] { return HostFixture::Host().log().LinesOf(L"engine.load").size(); };
  const std::size_t before = calculations();
  for (int column : {2, 3}) {
    for (ULONG row = 1; row < rows; ++row) {
      MVN::String text;
      table->CellText(kMainGrid, static_cast<int>(row), column, text);
      EXPECT_FALSE(text.IsEmpty()) << row << " " << column;
    }
  }
  // Two records, two columns.
  EXPECT_EQ(calculations() - before, 4u);
  // The summary takes each column afresh: one per record and measurement column again.
  const std::size_t measured = columns - 5;  // without TimeDate, First Cycle, Last Cycle and the row headers
  const std::size_t beforeSummary = calculations();
  table->ComputeSummary();
  EXPECT_EQ(calculations() - beforeSummary, 2 * (measured + 1));  // Used is filled by the analysis too
}

// A sink of the host's live data, called after the document's, that at one block evaluates the
// analysis over the record being sampled, as the Table View's cells and the Analysis View's
// average do while the host samples.
class ReadsWhileSampling : public TestSupport::TestOnlineSink {
 public:
  using Read = void (*)(Vasora::Doc&);
  ReadsWhileSampling(Vasora::Doc& doc, int atBlock, Read read) : doc_(doc), atBlock_(atBlock), read_(read) {}
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override {
    if (++blocks_ == atBlock_) read_(doc_);
    return S_OK;
  }

 private:
  Vasora::Doc& doc_;
  int atBlock_;
  Read read_;
  int blocks_ = 0;
};

// Every analysis record of record 0 that its enumerator hands out up to the length it gives.
int ReadAllRecords(Vasora::Doc& doc) {
  double interval = 0;
  LONG length = 0;
  MVN::COMPtr<ZEF::IEnumEventEx> events = doc.CreateAnalysisEnum(0, kMaxPressure, interval, length);
  if (!events) return 0;
  std::vector<std::uint8_t> buffer(sizeof(Vasora::CycleRecord));
  int records = 0;
  for (ULONG fetched = 1; fetched == 1; records += static_cast<int>(fetched)) {
    LONG position = 0;
    fetched = 0;
    events->Next(static_cast<ULONG>(buffer.size()), length, buffer.data(), &fetched, &position);
  }
  return records;
}

TEST_F(TableOfADocument, ACalculationOverTheRecordBeingSampledLeavesTheOnlineAnalysisGoing) {
  // Every calculation over a record shares its results in the data object's cache: one whose
  // source ended at the length sampled so far would mark the record finished there, and the
  // online detector would find no cycle after it.
  struct Case {
    const char* name;
    ReadsWhileSampling::Read read;
  };
  static int recordsRead = 0;
  const Case cases[] = {
      {"nothing read", [](Vasora::Doc&) {}},
      {"analysis records", [](Vasora::Doc& doc) { recordsRead = ReadAllRecords(doc); }},
      {"the table's summary", [](Vasora::Doc& doc) { doc.GetTableViewData()->ComputeSummary(); }},
      {"the newest group's average",
       [](Vasora::Doc& doc) {
         doc.SetCurrentCycle(static_cast<std::uint32_t>(doc.Detector().GroupCount() - 1), false);
         Vasora::WaveformDescriptor waveform;
         doc.GetAverageWaveform(0, waveform);
         recordsRead = waveform.count > 0 ? 1 : 0;
       }},
  };
  std::size_t undisturbed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordsRead = -1;
    DocumentFixture::OpenDocument open(DocumentFixture::VentricularRecording(1, {}, 30.0));
    ASSERT_NE(open.doc, nullptr);
    open.doc->Settings().analyzeWhileSampling = true;
    MVN::COMPtr<ReadsWhileSampling> reader(new ReadsWhileSampling(*open.doc, 10, c.read));
    ASSERT_EQ(open.site_->Register(reader.get()), S_OK);
    // Blocks of 1 s: the read falls after 10 s of 30.
    EXPECT_EQ(ZefStandIn::PlayRecording(*open.site_, 1000), L"");
    open.site_->Unregister(reader.get());
    // The read found the groups sampled so far.
    EXPECT_NE(recordsRead, 0);
    const std::size_t groups = open.doc->Detector().GroupCount();
    if (undisturbed == 0) undisturbed = groups;
    EXPECT_EQ(groups, undisturbed);
    EXPECT_GT(groups, 20u);
    // The record's results read afterwards are those of the whole record.
    for (std::size_t g = 0; g < groups; ++g) {
      Vasora::CycleRecord record;
      EXPECT_TRUE(GroupRecord(*open.doc, open.doc->Detector().GetGroup(g), kMaxPressure, record)) << g;
    }
  }
}

}  // namespace
