// The settings record's block on real COM memory streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/settings/AnalysisSettings.h"
#include "foundation/StorageStream.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Vasora::AnalysisSettings;

// Offsets in these tests count from the block's version word, which follows the four header bytes.
// The version-3 block is 276 bytes long: the fields up to the column flags take 204, the 17 flags
// 68 and the end marker 4.
constexpr std::size_t kHeader = 4;
constexpr std::size_t kBlockV3 = 276;

// The bytes of a stream holding the header and the record's block.
Bytes Written(const AnalysisSettings& s) {
  // The writer's scope closes before the contents are taken and the stream is released, so the
  // writer doesn't outlive the stream it uses.
  IStream* stream = TestStreams::MemoryStream();
  {
    MVN::StorageBinOStreamLite out(stream);
    s.Write(out);
  }
  Bytes bytes = TestStreams::Contents(stream);
  stream->Release();
  return bytes;
}

// Reads a block from a stream of these bytes; trailing is set to the 32-bit value that follows.
void ReadInto(AnalysisSettings& s, const Bytes& bytes, std::int32_t* trailing = nullptr) {
  HostFixture::Host();  // a warning is owned by the host's top-level window
  IStream* stream = TestStreams::MemoryStream(bytes);
  {
    MVN::StorageBinIStreamLite in(stream);
    s.Read(in);
    // Reading one more value shows where Read left the stream: it is the expected one just when
    // Read consumed exactly its own block.
    if (trailing) in >> *trailing;
  }
  stream->Release();
}

// Overwrites a field in place at its offset within the block. The size of T decides how many bytes
// change, so an integer field needs a 32-bit argument: a double would run over the field behind
// it.
template <class T>
void Put(Bytes& bytes, std::size_t blockOffset, T value) {
  std::memcpy(&bytes[kHeader + blockOffset], &value, sizeof value);
}

void Append(Bytes& bytes, std::int32_t value) {
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// A version-2 block: the version-3 block without the plots' scaling, the notch height and
// column flags 15 and 16.
Bytes VersionTwo(const Bytes& v3) {
  // Leaves out bytes 116 to 147 (the Classifier Plot's scaling), 164 to 203 (the analysis plot's
  // scaling and the notch height) and 264 to 271 (the last two column flags). What remains is 116
  // + 16 + 60 + 4 = 196 bytes, the last four being the end marker.
  Bytes v2(v3.begin(), v3.begin() + kHeader + 116);
  v2.insert(v2.end(), v3.begin() + kHeader + 148, v3.begin() + kHeader + 164);
  v2.insert(v2.end(), v3.begin() + kHeader + 204, v3.begin() + kHeader + 264);
  v2.insert(v2.end(), v3.begin() + kHeader + 272, v3.begin() + kHeader + kBlockV3);
  Put(v2, 0, std::int32_t{2});
  return v2;
}

std::vector<TestSupport::MessageBoxRecord> Warnings() { return TestSupport::TakeMessageBoxes(); }

// Compares the written blocks, which covers the stored fields in one step. The loaded version
// isn't part of what is written, so it needs its own check.
void ExpectDefaults(const AnalysisSettings& s) {
  const Bytes defaults = Written(AnalysisSettings{});
  EXPECT_EQ(Written(s), defaults);
  EXPECT_EQ(s.loadedVersion, 1);
}

TEST(SettingsBlock, DefaultBlockByteForByte) {
  // Built by hand from literal values, so a change of field order, width or default shows up here
  // even if Write and Read still agree with each other.
  Bytes expected = {0xAA, 0xAA, 0x14, 0x55};
  auto i32 = [&](std::int32_t v) { Append(expected, v); };
  auto f64 = [&](double v) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&v);
    expected.insert(expected.end(), raw, raw + 8);
  };
  i32(3);
  for (std::int32_t v : {0, 0, 0, 0, 0, 0, 1, 0, 0, 1}) i32(v);  // channel ... wholeChannel
  // The smallest peak height, the smallest period and the smoothing width, at block offsets 44, 52
  // and 60.
  f64(20.0), f64(0.0), f64(0.0);
  i32(0), i32(1), i32(0), i32(1);  // ECG flags and channel, classify all good
  f64(1.0), f64(0.0), f64(1.0), f64(0.0);  // box: max, min duration; max, min height
  f64(-1.0), f64(1.0), f64(-1.0), f64(1.0);
  i32(1), i32(0);
  f64(5.0);
  // The analysis plot's four limits at offset 164, then the notch height at 196.
  f64(-1.0), f64(1.0), f64(-1.0), f64(1.0), f64(0.05);
  for (int flag = 0; flag < 17; ++flag) i32(flag == 15 ? 0 : 1);
  // The end marker as a little-endian 32-bit value: 0x72A3, or 29347.
  expected.insert(expected.end(), {0xA3, 0x72, 0x00, 0x00});
  ASSERT_EQ(expected.size(), kHeader + kBlockV3);
  EXPECT_EQ(Written(AnalysisSettings{}), expected);
}

TEST(SettingsBlock, RoundTripKeepsEveryStoredFieldAndNoRunTimeField) {
  AnalysisSettings s;
  // The plain fields get values other than their defaults, so one that Read skipped would keep its
  // default and make the block written back differ.
  s.channel = 3, s.wholeChannel = false, s.rangeStart = {120, 1}, s.rangeEnd = {4000, 2};
  s.analysisPresent = true, s.showCycleMarkers = false, s.analyzeWhileSampling = true, s.pressureType = 1;
  s.minPeakHeight = 35.5, s.minPeriod = 0.25, s.smoothingWidth = 0.01;
  s.edpFromEcg = true, s.ecgTriggerOnMaximum = false, s.ecgChannel = 2;
  s.classifier = {false, 0.3, 1.4, 12.0, 80.0, 0.1, 2.0, 5.0, 95.0};
  s.cyclesToAverage = 8, s.tauFitWithoutAsymptote = true, s.tauFitEnd = -2.5, s.notchMinHeight = 0.125;
  s.analysisPlotXMin = -0.4, s.analysisPlotXMax = 0.9, s.analysisPlotYMin = -5.0, s.analysisPlotYMax = 130.0;
  for (int i = 0; i < Vasora::kColumnFlags; ++i) s.columnShown[i] = i % 3 == 0;
  const Bytes bytes = Written(s);
  ASSERT_EQ(bytes.size(), kHeader + kBlockV3);

  AnalysisSettings read;
  // Fields that the block doesn't hold. They are set before the read and must still have these
  // values after it.
  read.previewRecord = 9, read.unitScale = 0.001, read.channelRange = 64.0, read.ecgAvailable = true;
  ReadInto(read, bytes);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(read.loadedVersion, 3);
  EXPECT_EQ(Written(read), bytes);
  EXPECT_EQ(read.previewRecord, 9);
  EXPECT_EQ(read.unitScale, 0.001);
  EXPECT_EQ(read.channelRange, 64.0);
  EXPECT_TRUE(read.ecgAvailable);
}

TEST(SettingsBlock, AVersionTwoBlockKeepsTheFieldsItLacks) {
  AnalysisSettings stored;
  stored.channel = 5;
  stored.tauFitEnd = 8.0;
  stored.notchMinHeight = 0.2;   // not in a version-2 block
  stored.analysisPlotYMax = 300.0;
  Bytes bytes = VersionTwo(Written(stored));
  ASSERT_EQ(bytes.size(), kHeader + 196);
  Append(bytes, 4711);  // whatever follows the block

  AnalysisSettings read;
  // Neither the default (0.05) nor the stored value (0.2), so 0.07 after the read proves that the
  // field wasn't touched. The two column flags are likewise set to the opposite of their defaults.
  read.notchMinHeight = 0.07;
  read.analysisPlotYMax = 42.0;
  read.columnShown[15] = true;
  read.columnShown[16] = false;
  std::int32_t next = 0;
  ReadInto(read, bytes, &next);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(read.loadedVersion, 2);
  EXPECT_EQ(read.channel, 5);
  EXPECT_EQ(read.tauFitEnd, 8.0);
  EXPECT_EQ(read.notchMinHeight, 0.07);
  EXPECT_EQ(read.analysisPlotYMax, 42.0);
  EXPECT_TRUE(read.columnShown[15]);
  EXPECT_FALSE(read.columnShown[16]);
  // Read has to stop after the 196 bytes of a version-2 block. Had it expected the longer
  // version-3 block, it would have consumed this value too.
  EXPECT_EQ(next, 4711);
}

TEST(SettingsBlock, VersionOneReadsLikeTwoAndVersionFourLikeThree) {
  AnalysisSettings stored;
  stored.channel = 6;
  stored.notchMinHeight = 0.2;
  Bytes v1 = VersionTwo(Written(stored));
  Put(v1, 0, std::int32_t{1});
  AnalysisSettings read;
  ReadInto(read, v1);
  EXPECT_EQ(read.loadedVersion, 1);
  EXPECT_EQ(read.channel, 6);
  // Absent from the block, so the value is the one a fresh record starts with.
  EXPECT_EQ(read.notchMinHeight, 0.05);

  Bytes v4 = Written(stored);
  Put(v4, 0, std::int32_t{4});
  // Reads into the same record, so the notch height has to change from 0.05 to the stored 0.2.
  ReadInto(read, v4);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(read.loadedVersion, 4);  // the table blocks that follow are not this module's
  EXPECT_EQ(read.notchMinHeight, 0.2);
}

struct BadBlock {
  const char* name;
  Bytes bytes;
};

// The channel is set to 4 so that fields read before the bad marker can be noticed: if they were
// left in place, the comparison with the defaults would fail.
Bytes WithEndMarker(std::int32_t marker) {
  AnalysisSettings s;
  s.channel = 4;
  Bytes bytes = Written(s);
  Put(bytes, 272, marker);
  return bytes;
}

Bytes CutShort() {
  Bytes bytes = Written(AnalysisSettings{});
  // Ends inside the notch height, which occupies block bytes 196 to 203, so many fields have
  // already been read when the data runs out.
  bytes.resize(kHeader + 200);
  return bytes;
}

class BadSettingsBlock : public ::testing::TestWithParam<BadBlock> {};

TEST_P(BadSettingsBlock, WarnsOnceAndLeavesTheDefaults) {
  // The warning is owned by the host's main window.
  HWND mainWindow = CreateWindowExW(0, L"STATIC", L"host main window", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr);
  HostFixture::Host().application().SetMainWindow(mainWindow);
  AnalysisSettings read;
  // Values that are neither defaults nor in the block, so the test also fails if a bad block
  // leaves the record as it was before the read.
  read.channel = 7;
  read.minPeakHeight = 99.0;
  ReadInto(read, GetParam().bytes);
  const auto boxes = Warnings();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"The Vasora settings could not be loaded. Default values have been used.");
  EXPECT_EQ(boxes[0].caption, L"Vasora");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes[0].owner, mainWindow);
  // Includes a loaded version of 1, although some of these blocks carry a valid 3 in their version
  // word.
  ExpectDefaults(read);
  // The host is shared with later tests, so it has to let go of the window before the handle
  // becomes invalid.
  HostFixture::Host().application().SetMainWindow(nullptr);
  DestroyWindow(mainWindow);
}

// 29346 is one below the right marker, so a near miss has to be refused as well. The names become
// part of the test names, where GoogleTest accepts just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Blocks, BadSettingsBlock,
                         ::testing::Values(BadBlock{"WrongEndMarker", WithEndMarker(29346)},
                                           BadBlock{"ZeroEndMarker", WithEndMarker(0)},
                                           BadBlock{"CutShort", CutShort()}, BadBlock{"Empty", {}},
                                           BadBlock{"HeaderOnly", {0xAA, 0xAA, 0x14, 0x55}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsBlock, StoredBoolsAreTrueWhenNotZero) {
  Bytes bytes = Written(AnalysisSettings{});
  // Neither 0 nor 1, so a comparison with 1 would wrongly give false.
  Put(bytes, 24, std::int32_t{7});   // analysisPresent
  Put(bytes, 28, std::int32_t{0});   // showCycleMarkers
  AnalysisSettings read;
  ReadInto(read, bytes);
  EXPECT_TRUE(read.analysisPresent);
  EXPECT_FALSE(read.showCycleMarkers);

  // A stream already in error gives false and reads nothing.
  IStream* stream = TestStreams::MemoryStream({1, 0, 0, 0});
  {
    MVN::StorageBinIStreamLite in(stream);  // the header read takes the four bytes as data
    std::int32_t first = 0, beyond = 0;
    in >> first >> beyond;
    // Starts as true, so the false must have been set by ReadBoolAsInt.
    bool flag = true;
    Vasora::ReadBoolAsInt(in, flag);
    EXPECT_FALSE(flag);
  }
  stream->Release();
}

// A stored value that no settings dialog could have given: the field's default (the cycle
// count is clamped), with the warning. A value that can be stored reads as it is, silently.
struct CorruptValue {
  const char* name;
  std::size_t offset;
  // Selects which member pointer is in use: doubleField when true, intField when false. The other
  // one is null and must not be followed.
  bool isDouble;
  double stored;
  double expected;
  double AnalysisSettings::*doubleField;
  std::int32_t AnalysisSettings::*intField;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A double holds every 32-bit integer exactly, so integer cases can share the stored and expected
// fields with the real ones.
CorruptValue Int(const char* name, std::size_t offset, std::int32_t stored, std::int32_t expected,
                 std::int32_t AnalysisSettings::*field) {
  return {name, offset, false, double(stored), double(expected), nullptr, field};
}
CorruptValue Real(const char* name, std::size_t offset, double stored, double expected, double AnalysisSettings::*field) {
  return {name, offset, true, stored, expected, field, nullptr};
}

class CorruptSettingsValue : public ::testing::TestWithParam<CorruptValue> {};

TEST_P(CorruptSettingsValue, IsReplacedWithTheWarning) {
  const CorruptValue& c = GetParam();
  Bytes bytes = Written(AnalysisSettings{});
  // The stored value is a double in both cases. Integer fields are cast back first, so that Put
  // writes four bytes and not eight.
  if (c.isDouble)
    Put(bytes, c.offset, c.stored);
  else
    Put(bytes, c.offset, static_cast<std::int32_t>(c.stored));
  AnalysisSettings read;
  ReadInto(read, bytes);
  const auto boxes = Warnings();
  // A case that expects its own stored value must load without a warning. Written as a negated
  // equality, it also counts NaN, which equals nothing, as replaced. For the cycle count, 20000
  // becomes 10000 with one warning, while a stored 10000 passes silently.
  const bool replaced = !(c.stored == c.expected);
  ASSERT_EQ(boxes.size(), replaced ? 1u : 0u);
  if (replaced) {
    EXPECT_EQ(boxes[0].text, L"The Vasora settings could not be loaded. Default values have been used.");
  }
  const double value = c.isDouble ? read.*c.doubleField : read.*c.intField;
  EXPECT_EQ(value, c.expected);
  // One bad value doesn't reject the block: the version stays 3, where a block without its end
  // marker falls back to 1.
  EXPECT_EQ(read.loadedVersion, 3);
}

// The cases sit on both sides of the limits. Cycles are clamped to 1 to 10000, so -5 gives 1 and
// 20000 gives 10000, whereas other fields fall back to their default. The analysis channel accepts
// -1 to 9999, but the ECG channel starts at 0, so -1 is replaced there.
INSTANTIATE_TEST_SUITE_P(
    Values, CorruptSettingsValue,
    ::testing::Values(
        Int("NoCyclesToAverage", 148, 0, 1, &AnalysisSettings::cyclesToAverage),
        Int("NegativeCyclesToAverage", 148, -5, 1, &AnalysisSettings::cyclesToAverage),
        Int("TooManyCyclesToAverage", 148, 20000, 10000, &AnalysisSettings::cyclesToAverage),
        Int("ManyCyclesToAverage", 148, 10000, 10000, &AnalysisSettings::cyclesToAverage),
        Int("UnknownPressureType", 36, 2, 0, &AnalysisSettings::pressureType),
        Int("ArterialPressureType", 36, 1, 1, &AnalysisSettings::pressureType),
        Int("NegativeChannel", 4, -3, 0, &AnalysisSettings::channel),
        Int("NegativeEcgChannel", 76, -1, 0, &AnalysisSettings::ecgChannel),
        // -1 is the Settings dialog's "no channel", stored after the user's channel was refused.
        Int("NoChannel", 4, -1, -1, &AnalysisSettings::channel),
        Int("ChannelBelowNone", 4, -2, 0, &AnalysisSettings::channel),
        // The formula text names channel + 1: the largest 32-bit channel would overflow it.
        Int("LargestChannel", 4, 0x7FFFFFFF, 0, &AnalysisSettings::channel),
        Int("LargestEcgChannel", 76, 0x7FFFFFFF, 0, &AnalysisSettings::ecgChannel),
        Int("HighChannel", 4, 10000, 0, &AnalysisSettings::channel),
        Int("HighestChannel", 4, 9999, 9999, &AnalysisSettings::channel),
        Int("HighestEcgChannel", 76, 9999, 9999, &AnalysisSettings::ecgChannel),
        Real("PeakHeightNaN", 44, kNaN, 20.0, &AnalysisSettings::minPeakHeight),
        Real("PeakHeightZero", 44, 0.0, 20.0, &AnalysisSettings::minPeakHeight),
        Real("PeakHeightInfinite", 44, kInf, 20.0, &AnalysisSettings::minPeakHeight),
        Real("SmallPeakHeight", 44, 0.001, 0.001, &AnalysisSettings::minPeakHeight),
        Real("NegativeMinPeriod", 52, -1.0, 0.0, &AnalysisSettings::minPeriod),
        Real("LongMinPeriod", 52, 10001.0, 0.0, &AnalysisSettings::minPeriod),
        Real("LongestMinPeriod", 52, 10000.0, 10000.0, &AnalysisSettings::minPeriod),
        Real("SmoothingInfinite", 60, kInf, 0.0, &AnalysisSettings::smoothingWidth),
        Real("FitEndHuge", 156, 1e6, 5.0, &AnalysisSettings::tauFitEnd),
        Real("FitEndNaN", 156, kNaN, 5.0, &AnalysisSettings::tauFitEnd),
        Real("FitEndLowest", 156, -10000.0, -10000.0, &AnalysisSettings::tauFitEnd),
        Real("NotchAboveThePulse", 196, 1.5, 0.05, &AnalysisSettings::notchMinHeight),
        Real("NegativeNotch", 196, -0.1, 0.05, &AnalysisSettings::notchMinHeight),
        Real("WholePulseNotch", 196, 1.0, 1.0, &AnalysisSettings::notchMinHeight),
        Real("PlotScalingNaN", 188, kNaN, 1.0, &AnalysisSettings::analysisPlotYMax),
        Real("PlotScalingInfinite", 164, -kInf, -1.0, &AnalysisSettings::analysisPlotXMin)),
    [](const auto& info) { return std::string(info.param.name); });

// One stored range and whether it survives. Positions are written as a sample followed by a
// record.
struct StoredRange {
  const char* name;
  Vasora::SamplePosition start, end;
  bool kept;
};

class StoredRangePositions : public ::testing::TestWithParam<StoredRange> {};

// A range position is a sample and a record of the recording, the unset position or, for a
// range still being sampled, the open end. Any other range is replaced with the default range,
// and the analysis that claimed it counts as absent.
TEST_P(StoredRangePositions, AreKeptOnlyWhenTheyCanLieInARecording) {
  const StoredRange& c = GetParam();
  AnalysisSettings stored;
  stored.rangeStart = c.start;
  stored.rangeEnd = c.end;
  // Claimed as present so that a refused range can be seen to withdraw the claim.
  stored.analysisPresent = true;
  AnalysisSettings read;
  ReadInto(read, Written(stored));
  EXPECT_EQ(Warnings().size(), c.kept ? 0u : 1u);
  const AnalysisSettings defaults;
  // Start and end stand or fall together. With a start of {-5, 0} and an end of {100, 0}, the end
  // is fine by itself, yet both return to their defaults.
  EXPECT_EQ(read.rangeStart, c.kept ? c.start : defaults.rangeStart);
  EXPECT_EQ(read.rangeEnd, c.kept ? c.end : defaults.rangeEnd);
  EXPECT_EQ(read.analysisPresent, c.kept);
}

constexpr std::int32_t kUnset = Vasora::SamplePosition::kUnset;

// The open end needs -1 in both parts, so {-1, 4} is refused. The unset position is accepted as a
// pair as well, and 0x7FFFFFFE, the largest value below 0x7FFFFFFF, still counts as an ordinary
// sample or record.
INSTANTIATE_TEST_SUITE_P(
    Ranges, StoredRangePositions,
    ::testing::Values(StoredRange{"InsideRecords", {120, 1}, {4000, 2}, true},
                      StoredRange{"LastPossibleSample", {0, 0}, {0x7FFFFFFE, 0x7FFFFFFE}, true},
                      StoredRange{"OpenEnd", {10, 3}, {-1, -1}, true},
                      StoredRange{"Unset", {kUnset, kUnset}, {kUnset, kUnset}, true},
                      StoredRange{"NegativeStartSample", {-5, 0}, {100, 0}, false},
                      StoredRange{"NegativeEndRecord", {0, 0}, {100, -2}, false},
                      StoredRange{"HalfOpenEnd", {0, 0}, {-1, 4}, false},
                      StoredRange{"LowestStart", {0, std::numeric_limits<std::int32_t>::min()}, {1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three fields are damaged and one gets a good value that isn't its default. The defaults must
// replace just the damaged ones, so 0.35 has to survive between them.
TEST(SettingsBlock, ClassifierValuesThatAreNotNumbersGetTheirDefaults) {
  Bytes bytes = Written(AnalysisSettings{});
  Put(bytes, 84, kNaN);    // box maximum duration
  Put(bytes, 108, kInf);   // box minimum height
  Put(bytes, 140, -kInf);  // Classifier Plot y maximum
  Put(bytes, 92, 0.35);    // box minimum duration, a good value
  AnalysisSettings read;
  ReadInto(read, bytes);
  EXPECT_EQ(Warnings().size(), 1u);  // one warning for the whole block
  EXPECT_EQ(read.classifier.boxMaxDuration, 1.0);
  EXPECT_EQ(read.classifier.boxMinHeight, 0.0);
  EXPECT_EQ(read.classifier.plotYMax, 1.0);
  EXPECT_EQ(read.classifier.boxMinDuration, 0.35);
}

}  // namespace
