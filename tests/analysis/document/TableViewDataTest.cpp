// The Table View's column formats: the column-settings block on real COM memory streams, and
// the value texts the formats give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/document/HostQueries.h"
#include "analysis/document/TableViewData.h"
#include "controls/NumberEdits.h"
#include "foundation/StorageStream.h"
#include "tests/support/TestStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<std::int32_t>;
using Vasora::ColumnFormat;
using Vasora::VSTableViewData;

// A table without a document.
MVN::COMPtr<VSTableViewData> NewTable() { return VSTableViewData::Create(nullptr); }

// A stream (with its header) holding these 32-bit values.
Bytes StreamOf(const Values& values) {
  // The writer lives in an inner scope so that it is destroyed before the bytes are taken;
  // anything it still puts out at its end is then part of them. The stream's own reference is
  // released last.
  IStream* stream = TestStreams::MemoryStream();
  {
    MVN::StorageBinOStreamLite out(stream);
    for (std::int32_t value : values) out << value;
  }
  Bytes bytes = TestStreams::Contents(stream);
  stream->Release();
  return bytes;
}

// Writes the table through the same kind of stream and writer as StreamOf, so the two results can
// be compared byte for byte, header included.
Bytes Saved(const MVN::COMPtr<VSTableViewData>& table) {
  IStream* stream = TestStreams::MemoryStream();
  {
    MVN::StorageBinOStreamLite out(stream);
    EXPECT_TRUE(table->SaveState(out));
  }
  Bytes bytes = TestStreams::Contents(stream);
  stream->Release();
  return bytes;
}

// What one LoadState call left behind: its answer, the reader's state and the place where it
// stopped reading.
struct Loaded {
  bool result = false;
  std::int32_t next = 0;  // the value read after the block
  bool readerGood = false;
};

Loaded Load(const MVN::COMPtr<VSTableViewData>& table, const Bytes& bytes) {
  Loaded loaded;
  IStream* stream = TestStreams::MemoryStream(bytes);
  {
    MVN::StorageBinIStreamLite in(stream);
    loaded.result = table->LoadState(in);
    // Taken before the next value is read, since that extra read can itself fail at the end of the
    // stream and would hide the state LoadState left.
    loaded.readerGood = in.Good();
    in >> loaded.next;
  }
  stream->Release();
  return loaded;
}

TEST(ColumnBlock, AnUntouchedTableWritesNoEntries) {
  // The smallest block: -1 and version 2 at the head, then 20 twice as the end mark, with nothing
  // in between.
  EXPECT_EQ(Saved(NewTable()), StreamOf({-1, 2, 20, 20}));
}

TEST(ColumnBlock, EntriesRoundTripInColumnOrder) {
  auto table = NewTable();
  table->Settings().FormatFor(9).significantFigures = 3;
  // Called only for its side effect: asking for column 2 creates its entry with the default of 6
  // figures, which is enough to have it written.
  table->Settings().FormatFor(2);
  // Each entry takes four values: the column, a 1, the figures and the column again. Column 9 was
  // asked for first but follows column 2, so the order is by column and not by creation.
  EXPECT_EQ(Saved(table), StreamOf({-1, 2, 2, 1, 6, 2, 9, 1, 3, 9, 20, 20}));

  auto loaded = NewTable();
  Loaded result = Load(loaded, Saved(table));
  EXPECT_TRUE(result.result);
  ASSERT_EQ(loaded->Settings().formats.size(), 2u);
  EXPECT_EQ(loaded->Settings().formats.at(9).significantFigures, 3);
  EXPECT_EQ(loaded->Settings().formats.at(2).significantFigures, 6);
  EXPECT_FALSE(loaded->Settings().applyToAll);
}

TEST(ColumnBlock, AnEntryUnderTheEndMarkIsNotWrittenSinceItWouldEndTheBlock) {
  auto table = NewTable();
  table->Settings().FormatFor(Vasora::kRowHeaderColumn);
  // Column 21 lies above the end mark 20 and is still written, so the entry left out is the one
  // whose column equals the mark, not whatever comes from the mark on.
  table->Settings().FormatFor(21).significantFigures = 4;
  EXPECT_EQ(Saved(table), StreamOf({-1, 2, 21, 1, 4, 21, 20, 20}));
}

TEST(ColumnBlock, ABlockOfTheEarlierBuildLoadsItsFifteenEntries) {
  Values block = {-1, 2};
  // Builds entries such as 1, 1, 6, 1 and 2, 1, 6, 2, the same four-value layout that SaveState
  // writes.
  for (std::int32_t column = 1; column <= 15; ++column) block.insert(block.end(), {column, 1, 6, column});
  block.insert(block.end(), {20, 20, 77});
  auto table = NewTable();
  Loaded result = Load(table, StreamOf(block));
  EXPECT_TRUE(result.result);
  // Reading 77 next proves that the load consumed the block to its last value and nothing after
  // it, so data stored behind the block stays aligned.
  EXPECT_EQ(result.next, 77);
  ASSERT_EQ(table->Settings().formats.size(), 15u);
  // The map key and the columnId inside the format must agree, because both name the same column.
  for (const auto& [key, format] : table->Settings().formats) {
    EXPECT_EQ(format.columnId, key);
    EXPECT_EQ(format.significantFigures, 6);
  }
}

// Blocks read from a stream that goes on with 77 (when the block leaves room for it).
struct BlockCase {
  const char* name;
  Values block;
  bool result;
  // Shows how many values LoadState consumed, which matters even when it answers false.
  std::int32_t next;  // the value read after LoadState; 0 when the reader has failed
};

class ColumnBlockRead : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ColumnBlockRead, ReadsItsBlockAndAnswers) {
  const BlockCase& c = GetParam();
  SCOPED_TRACE(c.name);
  auto table = NewTable();
  // An entry made beforehand shows that loading a block without entries neither clears the map nor
  // changes what is in it.
  table->Settings().FormatFor(4).significantFigures = 2;
  Loaded result = Load(table, StreamOf(c.block));
  EXPECT_EQ(result.result, c.result);
  EXPECT_EQ(result.next, c.next);
  // None of these blocks holds an entry: the map is as it was.
  ASSERT_EQ(table->Settings().formats.size(), 1u);
  EXPECT_EQ(table->Settings().formats.at(4).significantFigures, 2);
}

// A first value other than -1 is the count of the older form: in 3, 7, 8, 9, 3 the three values
// are skipped and the closing 3 matches the count. If that value differs, one more is read and has
// to match, so 4, 3 passes and 4, 5 fails. A negative count skips nothing. A huge count must stop
// with the failed reader instead of running on. The tests are named by index because GoogleTest
// allows no spaces in test names.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ColumnBlockRead,
    ::testing::Values(BlockCase{"version 3 stops after two values", {-1, 3, 5, 77}, false, 5},
                      BlockCase{"the older form", {3, 7, 8, 9, 3, 77}, true, 77},
                      BlockCase{"the older form with a differing last value", {3, 7, 8, 9, 4, 3, 77}, true, 77},
                      BlockCase{"the older form with a wrong end", {3, 7, 8, 9, 4, 5, 77}, false, 77},
                      BlockCase{"a negative count", {-5, -5, 77}, true, 77},
                      BlockCase{"a huge count ends when the reader fails", {0x7FFFFFFF, 1, 2}, false, 0},
                      BlockCase{"a wrong end mark", {-1, 2, 20, 21, 77}, false, 77}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ColumnBlock, AStreamCutInsideTheEntriesKeepsTheEntriesRead) {
  auto table = NewTable();
  // The entry 3, 1, 4, 3 is complete. The next one, 5, 1, 9, lacks its closing column, so column 5
  // must not reach the map.
  Loaded result = Load(table, StreamOf({-1, 2, 3, 1, 4, 3, 5, 1, 9}));
  EXPECT_FALSE(result.result);
  EXPECT_FALSE(result.readerGood);
  ASSERT_EQ(table->Settings().formats.size(), 1u);
  EXPECT_EQ(table->Settings().formats.at(3).significantFigures, 4);
}

TEST(ColumnBlock, StoredFiguresAreKeptAsTheyAre) {
  auto table = NewTable();
  // Loading applies no limits, so a strange count of figures survives in the settings. The bounds
  // of 1 and 17 figures take effect when a value is formatted, as the value cases below show.
  EXPECT_TRUE(Load(table, StreamOf({-1, 2, 5, 1, 0x7FFFFFFF, 5, 6, 1, 0, 6, 20, 20})).result);
  EXPECT_EQ(table->Settings().formats.at(5).significantFigures, 0x7FFFFFFF);
  EXPECT_EQ(table->Settings().formats.at(6).significantFigures, 0);
}

TEST(ColumnFormats, FormatForMakesTheDefaultOnceAndApplyToAllReachesOnlyEntriesPresent) {
  Vasora::TableViewSettings settings;
  EXPECT_EQ(settings.FormatFor(3).significantFigures, 6);
  EXPECT_EQ(settings.FormatFor(3).columnId, 3);
  // FormatFor hands out a reference to the stored entry, so this assignment changes the table's
  // settings; the next call must find the 2 and not make a new default.
  settings.FormatFor(3).significantFigures = 2;
  EXPECT_EQ(settings.FormatFor(3).significantFigures, 2);
  settings.FormatFor(7);
  // Changes the entries for columns 3 and 7 only. Column 8 has none yet, so it later starts with
  // the default of 6 and not with 4.
  settings.SetAllSignificantFigures(4);
  EXPECT_EQ(settings.formats.size(), 2u);
  EXPECT_EQ(settings.FormatFor(3).significantFigures, 4);
  EXPECT_EQ(settings.FormatFor(7).significantFigures, 4);
  EXPECT_EQ(settings.FormatFor(8).significantFigures, 6);
}

struct ValueCase {
  const char* name;
  double value;
  // Initialised as figures first, then column: {6, 1} is six figures in column 1. The column
  // matters because 16, 17 and 18 are written as whole numbers.
  ColumnFormat format;
  const wchar_t* text;
};

class TableValueText : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TableValueText, WritesTheValueAsTheColumnShowsIt) {
  const ValueCase& c = GetParam();
  SCOPED_TRACE(c.name);
  EXPECT_EQ(std::wstring(Vasora::FormatTableValue(c.value, c.format).c_str()), c.text);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Measurement columns follow printf's %#g without a final point. 123456789 at 3 figures has
// exponent 8, not below 3, and so takes the exponent form, as does 0.0000123, whose exponent -5 is
// below -4. Exact ties there go to the even digit: -2.75 gives -2.8 and 0.25 gives 0.2. Columns 16
// to 18 instead round half away from zero, ignore the figures and clamp to the 32-bit range, so
// 1e12 becomes 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, TableValueText,
    ::testing::Values(ValueCase{"trailing zeros kept", 120.5, {6, 1}, L"120.500"},
                      ValueCase{"no final point", 100, {3, 1}, L"100"},
                      ValueCase{"small value", 0.5, {4, 2}, L"0.5000"},
                      ValueCase{"exponent form", 123456789, {3, 2}, L"1.23e+08"},
                      ValueCase{"negative", -2.75, {2, 2}, L"-2.8"},
                      ValueCase{"rounding carries into a new digit", 9.9996, {4, 1}, L"10.00"},
                      ValueCase{"small exponent", 0.0000123, {3, 1}, L"1.23e-05"},
                      ValueCase{"zero", 0, {3, 1}, L"0.00"},
                      ValueCase{"NaN", kNaN, {6, 1}, L" "},
                      ValueCase{"infinity", -kInfinity, {6, 1}, L" "},
                      ValueCase{"First Cycle rounds half away from zero", 2.5, {6, 16}, L"3"},
                      ValueCase{"Last Cycle negative half", -2.5, {6, 17}, L"-3"},
                      ValueCase{"Used clamped", 1e12, {6, 18}, L"2147483647"},
                      ValueCase{"Used whatever its figures", 3, {1, 18}, L"3"},
                      ValueCase{"corrupt figures capped at 17", 0.1, {0x7FFFFFFF, 1}, L"0.10000000000000001"},
                      ValueCase{"no figures writes one", 0.25, {0, 1}, L"0.2"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Values a column meets at its edges: ties at one figure or another, carries into a new digit,
// both ends of the fixed form, the limits of a double and of a float, zeros of both signs.
std::vector<double> EdgeValues() {
  std::vector<double> values = {0.0, 0.5, 1.5, 2.5, 0.125, 0.25, 9.5, 99999.5, 1234567.5, 0.0001, 0.00001,
                                0.000123456, 9.9996, 0.099995, 999999.5, 1e16, 1e17, 1e21, 123456789, 120.5, 118.0,
                                12.25, 1.0 / 3, 2.0 / 3, 2147483647.5, 2147483648.0, 1e300,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::min()};
  // The count is fixed before the loop, since the loop appends to the same vector and would
  // otherwise never reach its end. Negating 0.0 also adds -0.0, whose sign has to survive in text.
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

// Doubles of every magnitude (random bit patterns), the floats measurements are made of, and
// pressures and multiples of small powers of two (ties at some figure).
std::vector<double> SweptValues() {
  std::vector<double> values = EdgeValues();
  // A fixed seed gives the same values on every run, so a reported difference can be reproduced.
  std::mt19937_64 random(49);
  std::uniform_real_distribution<double> pressure(-50, 300);
  // Each pass adds two or three values, so the result can end slightly above 6000.
  while (values.size() < 6000) {
    const std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    // Random bits can also form infinities and NaNs. They are dropped here because the printf
    // comparison does not apply to them; the read test adds them itself.
    if (std::isfinite(any)) values.push_back(any);
    // Narrowing to float and widening again gives doubles with the long decimal tails that stored
    // float measurements have, such as 0.1f reading as 0.100000001490116.
    values.push_back(static_cast<float>(pressure(random)));
    // A whole number from -1000000 to 1000000 divided by a power of two up to 2048 is exact in
    // binary. 5 / 8 = 0.625, for example, is a true tie at two figures.
    values.push_back(std::ldexp(static_cast<double>(random() % 2000001) - 1000000, -static_cast<int>(random() % 12)));
  }
  return values;
}

// The C library's own text of the value at those figures, as the column writes it.
std::wstring PrintfText(double value, std::int32_t figures) {
  char text[64];
  // The # flag keeps trailing zeros and the point, so 100 at 3 figures comes out as "100." and
  // loses its last character below. In "1.e+08" the point is not at the end and stays.
  std::snprintf(text, sizeof text, "%#.*g", figures, value);
  std::wstring wide(text, text + std::strlen(text));
  if (wide.back() == L'.') wide.pop_back();
  return wide;
}

TEST(TableValueText, IsThePrintfTextAtEveryFigureOfASweep) {
  int differences = 0;
  for (double value : SweptValues()) {
    for (std::int32_t figures = 1; figures <= 17; ++figures) {
      const std::wstring text = Vasora::FormatTableValue(value, {figures, 1}).c_str();
      if (text == PrintfText(value, figures)) continue;
      ADD_FAILURE() << value << " at " << figures << " figures: " << testing::PrintToString(text);
      // Stops after ten differences, because a broken formatter would otherwise report about a
      // hundred thousand of them.
      if (++differences == 10) return;
    }
  }
}

TEST(TableValueRead, ReadsAsTheTextOfTheCellReadsBackAtEveryFigure) {
  std::vector<double> values = SweptValues();
  values.insert(values.end(), {kNaN, kInfinity, -kInfinity});
  // Both columns ignore their figures, so one format each is enough, while the measurement column
  // is tried at every count from 1 to 17.
  std::vector<ColumnFormat> formats = {{6, 16}, {6, 18}};  // the whole-number columns
  for (std::int32_t figures = 1; figures <= 17; ++figures) formats.push_back({figures, 1});
  int differences = 0;
  for (double value : values) {
    for (const ColumnFormat& format : formats) {
      // The expected number comes from the long way round, writing the cell's text and parsing it.
      // ReadTableValue must therefore give the rounded value: 9.9996 at 4 figures reads as 10, not
      // as 9.9996.
      const double fromText = ParseUserNumber(Vasora::FormatTableValue(value, format).c_str());
      double read = 0;
      ASSERT_TRUE(Vasora::ReadTableValue(value, format, read));
      // The text of a value that is not finite is " ", which the summary takes for NaN.
      const double expected = std::isfinite(value) ? fromText : kNaN;
      // Comparing the bytes demands the same last bit and tells -0.0 from 0.0, which == would not.
      // NaNs can differ in their bits, so two of them count as equal.
      if (std::memcmp(&read, &expected, sizeof read) == 0 || (std::isnan(read) && std::isnan(expected))) continue;
      ADD_FAILURE() << value << " at " << format.significantFigures << " figures, column " << format.columnId
                    << ": read " << read << ", the text " << expected;
      if (++differences == 10) return;
    }
  }
}


// A text that starts with plain figures (the host's time texts among them) reads as
// ParseUserNumber reads it, to the bit; any other text is left to ParseUserNumber.
TEST(TableValueRead, PlainFiguresReadAsParseUserNumberReadsThem) {
  // Covers signs, a point with no digit on one side, a second point, a comma, leading zeros, more
  // digits than a double can hold, exponents, hexadecimal, words and the empty text.
  std::vector<std::wstring> texts = {L"1.008000 s", L"86397.584000 s", L"0.000000 s", L"-0.000000 s", L"-2.5",
                                     L"+1.25", L".5", L"5.", L"007", L"1.5.3", L"12,5", L"0.1", L"0.3 s",
                                     L"99999999999999999", L"12345678901234567", L"0.00000000000000000000000001",
                                     L"123456789012345678901234567", L"1e3", L"1.5E-2 s", L"abc", L" 1.5", L"-",
                                     L"", L"0x1p3", L"inf", L"nan", L"1234567890123456789", L"-.25 s"};
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    // std::to_wstring writes six decimals, so these texts look like "86397.584000 s". This line
    // steps by 1/125 s and the next by a millisecond, both staying below 86400 seconds.
    texts.push_back(std::to_wstring(static_cast<double>(random() % 10800000) / 125) + L" s");
    texts.push_back(std::to_wstring(static_cast<double>(random() % 86400000) * 0.001) + L" s");
    double any;
    const std::uint64_t bits = random();
    std::memcpy(&any, &bits, sizeof any);
    wchar_t text[64];
    // Precisions run from 0 to 18 over random bits, so the texts include exponents, "inf" and
    // "nan" as well as plain figures.
    std::swprintf(text, 64, L"%.*g", static_cast<int>(random() % 19), any);
    texts.push_back(text);
  }
  int differences = 0;
  int read = 0;
  for (const std::wstring& text : texts) {
    // A marker value: when ReadUserNumber refuses a text it must leave the output as it was, which
    // the check below relies on.
    double value = 12345;
    if (!Vasora::ReadUserNumber(text.c_str(), value)) {
      EXPECT_EQ(value, 12345) << testing::PrintToString(text);
      continue;
    }
    ++read;
    const double expected = ParseUserNumber(text.c_str());
    if (std::memcmp(&value, &expected, sizeof value) == 0) continue;
    ADD_FAILURE() << testing::PrintToString(text) << ": read " << value << ", ParseUserNumber " << expected;
    if (++differences == 10) return;
  }
  // The host's time texts are read so, every one of them.
  EXPECT_GT(read, 40000);
}

struct ColumnListCase {
  const char* name;
  std::vector<int> flagsOn;  // every other column flag off
  std::vector<std::int32_t> ids;
};

TEST(TableColumns, TheColumnFlagsChooseTheMeasurementsBetweenTheFixedColumns) {
  // Flag numbers are not column ids: flag 7 shows column 3, and flags 0, 12 and 13 together show
  // 1, 11 and 15. Column 0 always leads, and 16, 17 and 18 always close the list.
  const ColumnListCase cases[] = {
      {"all measurement flags off", {}, {0, 16, 17, 18}},
      {"flag 7 shows column 3", {7}, {0, 3, 16, 17, 18}},
      {"flags out of column order", {12, 0, 13}, {0, 1, 11, 15, 16, 17, 18}},
      {"the view's own flags show no column", {Vasora::kAlwaysShowNewestRow, Vasora::kShowSummaryRows},
       {0, 16, 17, 18}},
      {"every flag", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
  };
  for (const ColumnListCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool flags[Vasora::kColumnFlags] = {};
    for (int flag : c.flagsOn) flags[flag] = true;
    auto table = NewTable();
    // The returned count is one more than the ids that ColumnIdAt gives: with every measurement
    // off there are four ids and the answer is 5.
    EXPECT_EQ(table->RebuildColumns(flags), c.ids.size() + 1);
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.ids.size()); ++i) ids.push_back(table->ColumnIdAt(i));
    EXPECT_EQ(ids, c.ids);
    // Positions outside the list, on either side, answer with the row header's id and do not fail.
    EXPECT_EQ(table->ColumnIdAt(-1), Vasora::kRowHeaderColumn);
    EXPECT_EQ(table->ColumnIdAt(static_cast<std::int32_t>(c.ids.size())), Vasora::kRowHeaderColumn);
  }
}

TEST(TableColumns, ARebuildFollowsTheFlagsAtOnce) {
  bool flags[Vasora::kColumnFlags] = {};
  flags[0] = true;
  auto table = NewTable();
  EXPECT_EQ(table->RebuildColumns(flags), 6u);
  flags[0] = false;
  EXPECT_EQ(table->RebuildColumns(flags), 5u);
  // With the measurement gone, First Cycle moves up to position 1, so the positions are rebuilt
  // along with the count.
  EXPECT_EQ(table->ColumnIdAt(1), Vasora::kFirstCycleColumn);
}

struct ColumnNameCase {
  std::int32_t pressureType;
  std::int32_t columnId;
  const wchar_t* name;
  std::int32_t measurement;
};

TEST(TableColumns, EachIdIsNamedAndFilledByThePressureType) {
  // The same id can mean another quantity under another pressure type: column 3 is EDP from
  // measurement 7 for type 0, but Dicrotic Notch Pressure from measurement 9 for type 1. An id
  // without a column gives an empty name and measurement 0. Since 0 is also the measurement of Max
  // Pressure, only the empty name tells the two apart.
  const ColumnNameCase cases[] = {
      {0, 0, L"TimeDate", Vasora::kNoMeasurement},
      {1, 16, L"First Cycle", Vasora::kNoMeasurement},
      {0, 17, L"Last Cycle", Vasora::kNoMeasurement},
      {0, 18, L"Used", 16},
      {1, 18, L"Used", 11},
      {0, 1, L"Max Pressure", 0},
      {1, 1, L"Systolic Pressure", 0},
      {0, 3, L"EDP", 7},
      {1, 3, L"Dicrotic Notch Pressure", 9},
      {0, 6, L"Systolic Duration", 8},
      {1, 6, L"Ejection Duration", 5},
      {0, 10, L"Max dP/dt", 5},
      {1, 10, L"Time to Peak", 7},
      {0, 11, L"Contractility Index", 13},
      {1, 11, L"Mean Diastolic Pressure", 10},
      {0, 15, L"Pressure Time Index", 12},
      {1, 12, L"", 0},
      {1, 15, L"", 0},
      {0, 19, L"", 0},
      {0, -1, L"", 0},
      {1, Vasora::kRowHeaderColumn, L"", 0},
  };
  for (const ColumnNameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.pressureType << " column " << c.columnId);
    Vasora::AnalysisSettings settings;
    settings.pressureType = c.pressureType;
    const Vasora::ColumnDescription column = Vasora::DescribeColumnName(c.columnId, settings);
    EXPECT_EQ(std::wstring(column.name.c_str()), c.name);
    EXPECT_EQ(column.measurement, c.measurement);
  }
}

}  // namespace
