// The recording readers on the real WFDB records and text recording, on small records made
// here, and on malformed files, each of which must give an error naming the file and place.
#include "platform/zef/recording/RecordingReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/zef/recording/DelimitedText.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/WfdbRecord.h"
#include "tests/platform/zef/TestRecordings.h"

namespace ZefStandIn::Rec {
namespace {

using TestRecordings::Folder;
using TestRecordings::Scratch;

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const RecordingFileError& e) {
    return e.what();
  }
  return "(no error)";
}

// The digital samples of every signal of a WFDB record, decoded from its files.
WfdbDigital DigitalSamples(const std::filesystem::path& headerFile, WfdbHeader& header) {
  header = ParseWfdbHeader(TestRecordings::ReadAll(headerFile), "header");
  WfdbDigital digital(header.signals.size());
  for (const WfdbFileGroup& group : WfdbFileGroups(header, "header")) {
    const std::string bytes = TestRecordings::ReadAll(headerFile.parent_path() / group.fileName);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t frames = WfdbFramesIn(header, group, bytes.size(), group.fileName);
    DecodeWfdbGroup(header, group, data, bytes.size(), frames, group.fileName, digital);
  }
  return digital;
}

TEST(WfdbReader, EveryBinaryFormatDecodesTheTestPattern) {
  SKIP_WITHOUT_RECORDING_DATA();
  const std::filesystem::path file = Folder() / "wfdb" / "binformats.hea";
  // Reading checks every signal against its header checksum.
  const RecordingData data = ReadRecordingFile(file);
  ASSERT_EQ(data.channels.size(), 10u);
  ASSERT_EQ(data.records.size(), 1u);
  EXPECT_DOUBLE_EQ(data.records[0].sampleInterval, 1.0 / 200);
  EXPECT_EQ(data.records[0].Length(), 499);

  WfdbHeader header;
  const WfdbDigital digital = DigitalSamples(file, header);
  std::vector<int> formats;
  for (size_t c = 0; c < header.signals.size(); ++c) {
    const WfdbSignal& s = header.signals[c];
    formats.push_back(s.format);
    EXPECT_EQ(data.channels[c].name, "sig " + std::to_string(c) + ", fmt " + std::to_string(s.format));
    EXPECT_EQ(data.channels[c].unit, "mV");
    ASSERT_EQ(digital[c].size(), 499u);
    // The first sample is the header's initial value, an independent check of the decode.
    EXPECT_EQ(digital[c][0], s.initialValue) << "format " << s.format;
    // Physical value = (digital - baseline) / gain, baseline the ADC zero (0 here).
    EXPECT_FLOAT_EQ(data.records[0].samples[c][100], static_cast<float>(digital[c][100] / 200.0)) << "format " << s.format;
    if (s.format == 8) {
      // First differences of one signed byte each.
      for (size_t i = 1; i < 499; ++i) EXPECT_LE(std::abs(digital[c][i] - digital[c][i - 1]), 128);
      continue;
    }
    // The other signals are ramps that wrap around the ADC range: the step between two
    // samples, taken modulo the range, is the same to within the rounding of one unit.
    const int64_t range = int64_t{1} << s.adcResolution;
    std::vector<int64_t> steps;
    for (size_t i = 1; i < 499; ++i) {
      int64_t step = (static_cast<int64_t>(digital[c][i]) - digital[c][i - 1]) % range;
      if (step < 0) step += range;
      steps.push_back(step);
    }
    const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_LE(*high - *low, 1) << "format " << s.format;
  }
  EXPECT_EQ(formats, (std::vector<int>{8, 16, 61, 80, 160, 212, 310, 311, 24, 32}));
  // The 16-bit formats hold one pattern, apart from their initial values; so do 310 and 311,
  // to within a unit of rounding (modulo their range, since the ramps wrap).
  for (auto [a, b, rounding] : {std::tuple{1, 2, 0}, {1, 4, 0}, {6, 7, 1}}) {
    const int64_t range = int64_t{1} << header.signals[a].adcResolution;
    const auto wrapped = [range](int64_t d) { return ((d % range) + range + range / 2) % range - range / 2; };
    const int64_t offset = wrapped(digital[b][0] - digital[a][0]);
    for (size_t i = 0; i < 499; ++i)
      EXPECT_LE(std::abs(wrapped(digital[b][i] - digital[a][i]) - offset), rounding)
          << "formats " << formats[a] << ", " << formats[b] << ", sample " << i;
  }
}

TEST(WfdbReader, ChecksumMismatchNamesTheSignal) {
  SKIP_WITHOUT_RECORDING_DATA();
  Scratch scratch("checksum");
  std::string header = TestRecordings::ReadAll(Folder() / "abp" / "xform.hea");
  scratch.Write("xform.dat", TestRecordings::ReadAll(Folder() / "abp" / "xform.dat"));
  const size_t at = header.find("26762");
  ASSERT_NE(at, std::string::npos);
  header.replace(at, 5, "26763");
  const auto file = scratch.Write("xform.hea", header);
  const std::string error = ErrorOf([&] { ReadRecordingFile(file); });
  EXPECT_NE(error.find("xform.hea: line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("signal 1 (\"ABP\""), std::string::npos) << error;
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  // Without the check, the record reads.
  ReadOptions unchecked;
  unchecked.verifyChecksums = false;
  EXPECT_EQ(ReadRecordingFile(file, unchecked).records[0].Length(), 7500);
}

// The median of the per-cycle-window maxima and minima of a pressure channel.
std::pair<double, double> TypicalSystolicDiastolic(const std::vector<float>& x, double rate, double window) {
  std::vector<double> highs, lows;
  const size_t n = static_cast<size_t>(window * rate);
  for (size_t at = 0; at + n <= x.size(); at += n) {
    const auto [low, high] = std::minmax_element(x.begin() + at, x.begin() + at + n);
    highs.push_back(*high);
    lows.push_back(*low);
  }
  std::nth_element(highs.begin(), highs.begin() + highs.size() / 2, highs.end());
  std::nth_element(lows.begin(), lows.begin() + lows.size() / 2, lows.end());
  return {highs[highs.size() / 2], lows[lows.size() / 2]};
}

TEST(WfdbReader, XformAtTheFrameRateAndAtTheHighestRate) {
  SKIP_WITHOUT_RECORDING_DATA();
  const std::filesystem::path file = Folder() / "abp" / "xform.hea";
  const RecordingData frame = ReadRecordingFile(file);
  ASSERT_EQ(frame.channels.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> expected = {{"V", "mV"}, {"ABP", "mmHg"}, {"II", "mV"}, {"PAP", "mmHg"}};
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(frame.channels[c].name, expected[c].first);
    EXPECT_EQ(frame.channels[c].unit, expected[c].second);
  }
  EXPECT_EQ(frame.comments.size(), 4u);
  EXPECT_EQ(frame.comments[0].text, "Produced by xform from record mimicdb/237/237, beginning at 9:19:45");
  const Record& r = frame.records[0];
  EXPECT_DOUBLE_EQ(r.sampleInterval, 1.0 / 125);
  EXPECT_EQ(r.Length(), 7500);  // 60 s
  // ABP = (digital + 1600) / 13.335: about 121/60 mmHg (windows of 1.5 s hold one beat each).
  const auto [systolic, diastolic] = TypicalSystolicDiastolic(r.samples[1], 125, 1.5);
  EXPECT_NEAR(systolic, 121, 8);
  EXPECT_NEAR(diastolic, 60, 8);

  ReadOptions highest;
  highest.frameRate = FrameRate::kHighest;
  const RecordingData fine = ReadRecordingFile(file, highest);
  const Record& f = fine.records[0];
  EXPECT_DOUBLE_EQ(f.sampleInterval, 1.0 / 500);
  ASSERT_EQ(f.Length(), 30000);
  for (size_t i = 0; i + 1 < 7500; ++i) {
    // The frame-rate ABP samples stay where they were; the slots between lie on the line.
    ASSERT_EQ(f.samples[1][4 * i], r.samples[1][i]);
    EXPECT_NEAR(f.samples[1][4 * i + 2], (r.samples[1][i] + r.samples[1][i + 1]) / 2, 1e-4);
    // At the frame rate, an ECG channel of 4 samples per frame is the mean of the frame's four.
    const double mean = (f.samples[0][4 * i] + f.samples[0][4 * i + 1] + f.samples[0][4 * i + 2] + f.samples[0][4 * i + 3]) / 4.0;
    EXPECT_NEAR(r.samples[0][i], mean, 1e-6);
  }
}

TEST(WfdbReader, MimicSegmentWithSaturatedArterialPressure) {
  SKIP_WITHOUT_RECORDING_DATA();
  const RecordingData data = ReadRecordingFile(Folder() / "abp" / "3975656_0013.hea");
  ASSERT_EQ(data.channels.size(), 3u);
  EXPECT_EQ(data.channels[0].name, "II");
  EXPECT_EQ(data.channels[1].name, "V");
  EXPECT_EQ(data.channels[2].name, "ABP");
  EXPECT_EQ(data.channels[2].unit, "mmHg");
  const Record& r = data.records[0];
  EXPECT_DOUBLE_EQ(r.sampleInterval, 1.0 / 125);
  EXPECT_EQ(r.Length(), 18075);
  // Format 80 with gain 0.833333 and baseline -100: digital -128..127 spans -30..270 mmHg,
  // and the flushes reach both ends.
  const auto [low, high] = std::minmax_element(r.samples[2].begin(), r.samples[2].end());
  EXPECT_NEAR(*low, -30, 0.01);
  EXPECT_NEAR(*high, 270, 0.5);
}

TEST(TextReader, SingleColumnWithTheIntervalGiven) {
  SKIP_WITHOUT_RECORDING_DATA();
  const std::filesystem::path file = Folder() / "abp" / "exampleWaveform_1kHz.txt";
  ReadOptions options;
  options.sampleInterval = 0.001;
  const RecordingData data = ReadRecordingFile(file, options);
  ASSERT_EQ(data.channels.size(), 1u);
  EXPECT_EQ(data.channels[0].name, "Channel 1");
  EXPECT_EQ(data.channels[0].unit, "");
  // Values of 66.72 to 144.25: steps of 0.01 span 640 around zero.
  EXPECT_EQ(data.channels[0].converterStep, 0.01);
  EXPECT_EQ(data.channels[0].converterOffset, 0);
  const Record& r = data.records[0];
  EXPECT_DOUBLE_EQ(r.sampleInterval, 0.001);
  EXPECT_EQ(r.Length(), 302500);
  EXPECT_FLOAT_EQ(r.samples[0][0], 85.5f);
  EXPECT_FLOAT_EQ(r.samples[0][3], 85.44f);
  const std::string error = ErrorOf([&] { ReadRecordingFile(file); });
  EXPECT_NE(error.find("exampleWaveform_1kHz.txt: no sample interval"), std::string::npos) << error;
  // The one refusal a user mends by giving the interval has a type of its own.
  EXPECT_THROW(ReadRecordingFile(file), ZefStandIn::Rec::MissingSampleInterval);
  options.sampleInterval = 100;  // beyond the bounds: refused, but not for want of an interval
  try {
    ReadRecordingFile(file, options);
    ADD_FAILURE() << "an interval of 100 s was read";
  } catch (const ZefStandIn::Rec::MissingSampleInterval&) {
    ADD_FAILURE() << "an interval given is not a missing one";
  } catch (const ZefStandIn::Rec::RecordingFileError&) {
  }
}

// A text column states no converter: it gets one of no offset whose 32000 steps either side
// of zero hold twice its largest magnitude, in steps of 1, 2 or 5 times a power of ten.
TEST(TextReader, EachChannelGetsAConverterThatHoldsTwiceItsLargestValue) {
  struct Case {
    const char* name;
    const char* values;  // one column, a line each
    double step;
  };
  const Case cases[] = {
      {"arterial pressure", "85.5\n144.25\n66.72\n", 0.01},
      {"negative values count by their size", "0.5\n-1\n", 1e-4},
      {"twice the largest exactly at the range", "16000\n-3\n", 1},
      {"just beyond it", "16001\n", 2},
      {"large", "-2.4e6\n1\n", 200},
      {"small", "0.00012\n", 1e-8},
      {"zeros and gaps as a channel of 1", "0\nNaN\n\"\"\n", 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.sampleInterval = 0.001;
    const RecordingData data = ParseDelimitedText(c.values, options, "text");
    ASSERT_EQ(data.channels.size(), 1u);
    EXPECT_EQ(data.channels[0].converterStep, c.step);
    EXPECT_EQ(data.channels[0].converterOffset, 0);
  }
  // A column the names row leaves unnamed takes the title of its channel's number.
  ReadOptions options;
  const RecordingData named = ParseDelimitedText("time,,PAP,\n0,1,2,3\n0.5,4,5,6\n", options, "text");
  ASSERT_EQ(named.channels.size(), 3u);
  EXPECT_EQ(named.channels[0].name, "Channel 1");
  EXPECT_EQ(named.channels[1].name, "PAP");
  EXPECT_EQ(named.channels[2].name, "Channel 3");
  EXPECT_EQ(named.channels[1].converterStep, 5e-4);  // 5 at most: 10 / 32000 rounded up
}

TEST(TextReader, HeadersUnitsTimeColumnsAndGaps) {
  struct Case {
    const char* name;
    const char* text;
    double givenInterval;
    double interval;
    std::vector<std::pair<std::string, std::string>> channels;
    std::vector<std::vector<float>> samples;  // per channel
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"units in brackets, time in s", "Time (s),ABP (mmHg),LVP [mmHg]\n0,80,5\n0.002,81.5,6\n0.004,83,7\n", 0, 0.002,
       {{"ABP", "mmHg"}, {"LVP", "mmHg"}}, {{80, 81.5f, 83}, {5, 6, 7}}},
      {"units row, tabs, CRLF, time in ms", "t\tABP\tECG\r\nms\tmmHg\tmV\r\n0\t1\t-1\r\n1\t2\t-2\r\n", 0, 0.001,
       {{"ABP", "mmHg"}, {"ECG", "mV"}}, {{1, 2}, {-1, -2}}},
      {"names only, interval given, gaps", "ABP;PAP\n1;\n;2\nNaN;3\n", 0.01, 0.01, {{"ABP", ""}, {"PAP", ""}},
       {{1, nan, nan}, {nan, 2, 3}}},
      {"no header, blanks, comments", "# exported\n1.5 2e1\n\n-3 +4\n", 0.004, 0.004, {{"Channel 1", ""}, {"Channel 2", ""}},
       {{1.5f, -3}, {20, 4}}},
      {"quoted names, byte order mark", "\xEF\xBB\xBF\"time\",\"ABP (mmHg)\"\n0,1\n0.5,2\n", 0, 0.5, {{"ABP", "mmHg"}}, {{1, 2}}},
      {"a quoted name holding the separator and a quote", "time,\"ABP, \"\"radial\"\"\" (mmHg),PAP\n0,1,2\n0.5,3,4\n", 0, 0.5,
       {{"ABP, \"radial\"", "mmHg"}, {"PAP", ""}}, {{1, 3}, {2, 4}}},
      {"every kind of gap", "ABP\n1\nInf\n-inf\n1e39\nnan\n\"\"\n2\n", 0.001, 0.001, {{"ABP", ""}},
       {{1, nan, nan, nan, nan, nan, 2}}},
      // Beyond single precision is a gap, whether a double holds the number or not; below it, zero.
      {"numbers beyond a double's range", "ABP\n1e400\n-1e400\n+1e400\n1e-400\n0.0001e-399\n2\n", 0.001, 0.001,
       {{"ABP", ""}}, {{nan, nan, nan, 0, 0, 2}}},
      {"a ; file whose quoted name holds a comma", "\"ABP, radial\";PAP\n1;2\n3;4\n", 0.01, 0.01,
       {{"ABP, radial", ""}, {"PAP", ""}}, {{1, 3}, {2, 4}}},
      {"a comma file whose quoted name holds a tab", "\"ABP\tradial\",PAP\n1,2\n3,4\n", 0.01, 0.01,
       {{"ABP\tradial", ""}, {"PAP", ""}}, {{1, 3}, {2, 4}}},
  };
  for (const Case& c : cases) {
    ReadOptions options;
    options.sampleInterval = c.givenInterval;
    const RecordingData data = ParseDelimitedText(c.text, options, "text");
    ASSERT_EQ(data.channels.size(), c.channels.size()) << c.name;
    for (size_t k = 0; k < c.channels.size(); ++k) {
      EXPECT_EQ(data.channels[k].name, c.channels[k].first) << c.name;
      EXPECT_EQ(data.channels[k].unit, c.channels[k].second) << c.name;
    }
    EXPECT_NEAR(data.records[0].sampleInterval, c.interval, 1e-12) << c.name;
    for (size_t k = 0; k < c.samples.size(); ++k) {
      ASSERT_EQ(data.records[0].samples[k].size(), c.samples[k].size()) << c.name;
      for (size_t i = 0; i < c.samples[k].size(); ++i) {
        const float got = data.records[0].samples[k][i], want = c.samples[k][i];
        EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want) << c.name << ": channel " << k << ", sample " << i;
      }
    }
  }
}

// A little-endian 16-bit sample.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

TEST(WfdbReader, SmallRecordsMadeHere) {
  Scratch scratch("small");
  // Two signals in one file, format 16, the second at two samples per frame, a byte
  // offset, a baseline, an invalid sample and a zero gain (which means 200).
  std::string bytes = "PROLOG";
  const int values[][3] = {{100, 1, 2}, {-32768, 3, 4}, {300, 5, -32768}};
  int sums[2] = {0, 0};
  for (const auto& frame : values) {
    for (int k = 0; k < 3; ++k) bytes += Le16(frame[k]);
    sums[0] += frame[0];
    sums[1] += frame[1] + frame[2];
  }
  scratch.Write("small.dat", bytes);
  const auto file = scratch.Write(
      "small.hea", "small 2 100 3\n"
                   "small.dat 16+6 10(50)/mmHg 16 0 100 " + std::to_string(static_cast<int16_t>(sums[0])) + " 0 P\n"
                   "small.dat 16x2+6 0 16 0 1 " + std::to_string(static_cast<int16_t>(sums[1])) + " 0\n");
  const RecordingData frame = ReadRecordingFile(file);
  const Record& r = frame.records[0];
  EXPECT_DOUBLE_EQ(r.sampleInterval, 0.01);
  ASSERT_EQ(r.Length(), 3);
  EXPECT_EQ(frame.channels[0].name, "P");
  EXPECT_EQ(frame.channels[0].unit, "mmHg");
  EXPECT_EQ(frame.channels[1].name, "");
  EXPECT_EQ(frame.channels[1].unit, "mV");
  EXPECT_FLOAT_EQ(r.samples[0][0], 5.0f);  // (100 - 50) / 10
  EXPECT_TRUE(std::isnan(r.samples[0][1]));
  EXPECT_FLOAT_EQ(r.samples[0][2], 25.0f);
  EXPECT_FLOAT_EQ(r.samples[1][0], 1.5f / 200);  // the frame's mean
  EXPECT_FLOAT_EQ(r.samples[1][1], 3.5f / 200);
  EXPECT_FLOAT_EQ(r.samples[1][2], 5.0f / 200);  // the invalid one left out
  ReadOptions highest;
  highest.frameRate = FrameRate::kHighest;
  const Record fine = ReadRecordingFile(file, highest).records[0];
  EXPECT_DOUBLE_EQ(fine.sampleInterval, 0.005);
  ASSERT_EQ(fine.Length(), 6);
  EXPECT_FLOAT_EQ(fine.samples[1][4], 5.0f / 200);
  EXPECT_TRUE(std::isnan(fine.samples[1][5]));
  EXPECT_FLOAT_EQ(fine.samples[0][4], 25.0f);
  EXPECT_FLOAT_EQ(fine.samples[0][0], 5.0f);  // beside the invalid sample, still itself
  EXPECT_TRUE(std::isnan(fine.samples[0][1]));
}

// Packs 10-bit samples as format 311 (three per 32-bit word) or 310 (two 16-bit words: bits
// 1-10 the first two samples, bits 11-15 of each word the third's low and high halves).
std::vector<uint8_t> Pack10(const std::vector<int>& v, int format, size_t bytes) {
  std::vector<uint8_t> out(bytes + 4, 0);
  for (size_t g = 0; g * 3 < v.size(); ++g) {
    uint32_t s[3] = {0, 0, 0};
    for (size_t k = 0; k < 3 && g * 3 + k < v.size(); ++k) s[k] = static_cast<uint32_t>(v[g * 3 + k]) & 0x3FF;
    uint32_t w0, w1;
    if (format == 311) {
      const uint32_t w = s[0] | s[1] << 10 | s[2] << 20;
      w0 = w & 0xFFFF, w1 = w >> 16;
    } else {
      w0 = s[0] << 1 | (s[2] & 0x1F) << 11, w1 = s[1] << 1 | (s[2] >> 5) << 11;
    }
    const uint8_t b[4] = {static_cast<uint8_t>(w0), static_cast<uint8_t>(w0 >> 8), static_cast<uint8_t>(w1),
                          static_cast<uint8_t>(w1 >> 8)};
    std::copy(b, b + 4, out.begin() + g * 4);
  }
  out.resize(bytes);
  return out;
}

TEST(WfdbReader, PackedFormatsEndInPartialGroups) {
  struct Case {
    int format;
    std::vector<int> samples;
    size_t bytes;  // what the samples take, the last group partial
  };
  const Case cases[] = {
      {311, {-512, 511, -1, 7, -300}, 7}, {311, {5}, 2}, {310, {-512, 511, -1, 7, -300}, 8}, {310, {-2, 3, 4, 5}, 6},
  };
  for (const Case& c : cases) {
    const std::string label = "format " + std::to_string(c.format) + ", " + std::to_string(c.samples.size()) + " samples";
    const std::string text = "p 1 100 " + std::to_string(c.samples.size()) + "\np.dat " + std::to_string(c.format) + "\n";
    const WfdbHeader header = ParseWfdbHeader(text, "p.hea");
    const WfdbFileGroup group = WfdbFileGroups(header, "p.hea").at(0);
    const std::vector<uint8_t> bytes = Pack10(c.samples, c.format, c.bytes);
    EXPECT_EQ(WfdbFramesIn(header, group, bytes.size(), "p.dat"), static_cast<int64_t>(c.samples.size())) << label;
    EXPECT_NE(ErrorOf([&] { WfdbFramesIn(header, group, bytes.size() - 1, "p.dat"); }).find("p.dat: byte"), std::string::npos)
        << label;
    WfdbDigital digital;
    DecodeWfdbGroup(header, group, bytes.data(), bytes.size(), static_cast<int64_t>(c.samples.size()), "p.dat", digital);
    EXPECT_EQ(std::vector<int>(digital[0].begin(), digital[0].end()), c.samples) << label;
    // -512 is the invalid code: a gap.
    const RecordingData data = WfdbRecording(header, digital, {}, "p.hea");
    EXPECT_EQ(std::isnan(data.records[0].samples[0][0]), c.samples[0] == -512) << label;
  }
}

TEST(WfdbReader, SkewShiftsASignalAndEndsItWithGaps) {
  Scratch scratch("skew");
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += Le16(i) + Le16(10 * i);
  scratch.Write("s.dat", bytes);
  const auto file = scratch.Write("s.hea", "s 2 10 5\ns.dat 16 1 16 0 0 10 0 a\ns.dat 16:2 1 16 0 0 100 0 b\n");
  const Record r = ReadRecordingFile(file).records[0];
  ASSERT_EQ(r.Length(), 5);
  EXPECT_EQ(r.samples[0], (std::vector<float>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r.samples[1][0], 20);
  EXPECT_EQ(r.samples[1][2], 40);
  EXPECT_TRUE(std::isnan(r.samples[1][3]));
  EXPECT_TRUE(std::isnan(r.samples[1][4]));
}

// A signal file alone in its group reads in runs of samples; the digital samples decoded one
// by one and made a recording must give the same samples, bit for bit. Random bytes in every
// format, with and without a skew and more samples per frame, over lengths around the runs'
// and the file pieces' sizes and ending in partial packing groups; the header's checksum of
// the decoded samples is verified on both paths.
TEST(WfdbReader, ASignalFileOfItsOwnReadsAsItsDecodedSamples) {
  struct Format {
    int format, groupSamples, groupBytes;
  };
  const Format formats[] = {{8, 1, 1},   {80, 1, 1},  {16, 1, 2},  {61, 1, 2},  {160, 1, 2},
                            {24, 1, 3},  {32, 1, 4},  {212, 2, 3}, {310, 3, 4}, {311, 3, 4}};
  struct Shape {
    int64_t samples;
    const char* field;  // after the format: samples per frame and skew
  };
  // 3072 samples a run; 2^18 packing groups a piece of the file.
  const Shape shapes[] = {{1, ""},    {5, ":2"},     {3071, ""},    {3072, ""},        {3073, ":1"},
                          {6151, "x3"}, {(int64_t{1} << 18) * 3 + 7, ""}, {(int64_t{1} << 18) + 1, "x2:3"}};
  Scratch scratch("own-file");
  std::mt19937 random(7);
  for (const Format& f : formats)
    for (const Shape& shape : shapes) {
      const std::string label = "format " + std::to_string(f.format) + shape.field + ", " +
                                std::to_string(shape.samples) + " samples";
      SCOPED_TRACE(label);
      const int perFrame = std::string(shape.field).find("x3") != std::string::npos   ? 3
                           : std::string(shape.field).find("x2") != std::string::npos ? 2
                                                                                     : 1;
      const int64_t frames = shape.samples / perFrame;
      const int64_t samples = frames * perFrame;
      std::string bytes(static_cast<size_t>((samples / f.groupSamples + 1) * f.groupBytes), '\0');
      for (char& b : bytes) b = static_cast<char>(random());
      const std::string signal = "r.dat " + std::to_string(f.format) + shape.field + " 3.7(-20)/mmHg 16 0 5";
      WfdbHeader header = ParseWfdbHeader("r 1 100 " + std::to_string(frames) + "\n" + signal + "\n", "r.hea");
      WfdbDigital digital;
      DecodeWfdbGroup(header, WfdbFileGroups(header, "r.hea").at(0), reinterpret_cast<const uint8_t*>(bytes.data()),
                      bytes.size(), frames, "r.dat", digital);
      int32_t sum = 0;
      for (int32_t value : digital[0]) sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(value));
      const std::string text = "r 1 100 " + std::to_string(frames) + "\n" + signal + " " +
                               std::to_string(static_cast<int16_t>(sum & 0xFFFF)) + " 0 ABP\n";
      header = ParseWfdbHeader(text, "r.hea");
      scratch.Write("r.dat", bytes);
      const RecordingData read = ReadRecordingFile(scratch.Write("r.hea", text));
      const RecordingData decoded = WfdbRecording(header, digital, {}, "r.hea");
      const std::vector<float>& got = read.records.at(0).samples.at(0);
      const std::vector<float>& expected = decoded.records.at(0).samples.at(0);
      ASSERT_EQ(got.size(), static_cast<size_t>(frames));
      ASSERT_EQ(expected.size(), got.size());
      EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    }
}

// Records long enough that the reader converts each digital value once and looks it up: every
// value the format holds, in a scrambled order and more than once, reads as the header's
// formula gives it (an odd gain, so the rounding to float shows), the invalid code a gap.
TEST(WfdbReader, EveryDigitalValueOfALongRecordReadsAsTheFormulaGivesIt) {
  struct Case {
    int format;
    int bits;
  };
  const Case cases[] = {{16, 16}, {61, 16}, {160, 16}, {80, 8}, {212, 12}, {311, 10}, {24, 24}};
  Scratch scratch("every-value");
  const double gain = 7.3, baseline = -123;
  for (const Case& c : cases) {
    const std::string label = "format " + std::to_string(c.format);
    // Two passes over the values (a 24-bit format over a part of them), the step odd so that
    // consecutive samples lie far apart.
    const int64_t range = int64_t{1} << c.bits, lowest = -range / 2;
    const int64_t count = std::min<int64_t>(2 * range + 5, 300000);
    std::vector<int> values;
    for (int64_t i = 0; i < count; ++i) values.push_back(static_cast<int>(lowest + (i * 40503 + 17) % range));
    std::string bytes;
    for (int v : values) {
      const auto u = static_cast<uint32_t>(v);
      if (c.format == 16) bytes += Le16(v);
      if (c.format == 61) bytes += {static_cast<char>(u >> 8), static_cast<char>(u)};
      if (c.format == 160) bytes += Le16(v + 32768);
      if (c.format == 80) bytes += static_cast<char>(v + 128);
      if (c.format == 24) bytes += Le16(v) + static_cast<char>(u >> 16);
    }
    if (c.format == 212)
      for (size_t i = 0; i < values.size(); i += 2) {
        const uint32_t a = static_cast<uint32_t>(values[i]) & 0xFFF;
        const uint32_t b = i + 1 < values.size() ? static_cast<uint32_t>(values[i + 1]) & 0xFFF : 0;
        bytes += {static_cast<char>(a), static_cast<char>(a >> 8 | (b >> 8) << 4), static_cast<char>(b)};
      }
    if (c.format == 311) {
      const std::vector<uint8_t> packed = Pack10(values, 311, (values.size() + 2) / 3 * 4);
      bytes.assign(packed.begin(), packed.end());
    }
    scratch.Write("v.dat", bytes);
    const auto file = scratch.Write("v.hea", "v 1 100 " + std::to_string(count) + "\nv.dat " +
                                                 std::to_string(c.format) + " 7.3(-123)/mmHg\n");
    const Record r = ReadRecordingFile(file).records[0];
    ASSERT_EQ(r.samples[0].size(), values.size()) << label;
    size_t wrong = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      const float expected = values[i] == lowest ? std::numeric_limits<float>::quiet_NaN()
                                                 : static_cast<float>((values[i] - baseline) / gain);
      const float got = r.samples[0][i];
      if (!(got == expected || (std::isnan(got) && std::isnan(expected))) && wrong++ < 3)
        ADD_FAILURE() << label << ", sample " << i << " (digital " << values[i] << "): " << got << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0u) << label;
  }
}

TEST(RecordingReader, MalformedInputsGiveErrorsNamingTheirPlace) {
  Scratch scratch("malformed");
  const std::string samples100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += Le16(i);
    return s;
  }();
  scratch.Write("r.dat", samples100);
  scratch.Write("short.dat", samples100.substr(0, 150));
  struct Case {
    const char* name;
    const char* file;     // written into the scratch folder, then read
    std::string content;  // empty: the file is not written
    std::vector<std::string> expected;  // parts of the message
  };
  const Case cases[] = {
      {"truncated data", "t.hea", "t 1 100 100\nshort.dat 16 200 16 0 0 0 0 x\n",
       {"short.dat: byte 150", "75 of the header's 100 frames"}},
      {"absurd sample count", "a.hea", "a 1 100 1000000000000000\nr.dat 16 200 16 0 0 0 0 x\n",
       {"r.dat: byte 200", "the header's 1000000000000000 frames"}},
      {"odd bytes without a stated length", "o.hea", "o 2 100\nshort.dat 16 200\nshort.dat 16 200\n",
       {"short.dat: byte 148", "inside a frame"}},
      {"bad format number", "f.hea", "f 1 100 100\nr.dat 999 200 16 0 0 0 0 x\n",
       {"f.hea: line 2", "format 999"}},
      {"mixed formats in a file", "m.hea", "m 2 100 50\nr.dat 16\nr.dat 212\n", {"m.hea: line 3", "differ in format"}},
      {"absurd signal count", "n.hea", "n 99999999 100 100\n", {"n.hea: line 1", "number of signals"}},
      {"too few signal lines", "l.hea", "l 2 100 100\nr.dat 16 200\n", {"l.hea: line 2", "names 2 signals"}},
      {"absurd samples per frame", "x.hea", "x 1 100 10\nr.dat 16x999999999 200\n", {"x.hea: line 2", "samples per frame"}},
      {"bad gain", "g.hea", "g 1 100 100\nr.dat 16 fast/mV\n", {"g.hea: line 2", "gain"}},
      {"bad baseline", "b.hea", "b 1 100 100\nr.dat 16 200(1.5)/mV\n", {"b.hea: line 2", "baseline"}},
      {"bad sampling frequency", "s.hea", "s 1 -100 100\nr.dat 16\n", {"s.hea: line 1", "sampling frequency"}},
      {"multi-segment record", "ms.hea", "ms/2 1 100 100\nseg1 50\nseg2 50\n", {"ms.hea: line 1", "multi-segment"}},
      {"no record line", "c.hea", "# nothing but a comment\n", {"c.hea: line 1", "no record line"}},
      {"byte offset past the end", "p.hea", "p 1 100\nr.dat 16+500\n", {"r.dat: byte 200", "offset 500"}},
      {"signal file elsewhere", "e.hea", "e 1 100 10\n../r.dat 16\n", {"e.hea: line 2", "not a plain file name"}},
      {"missing signal file", "d.hea", "d 1 100 10\ngone.dat 16\n", {"gone.dat", "cannot be opened"}},
      {"missing header", "absent.hea", "", {"absent.hea", "cannot be opened"}},
      {"unknown extension", "r.edf", "", {"r.edf", "not a recording file"}},
      {"bad number in text", "n.csv", "ABP\n1.0\n2.x\n", {"n.csv: line 3", "column 1", "\"2.x\""}},
      {"ragged rows", "r.csv", "time,ABP,LVP\n0,1,2\n0.001,3\n", {"r.csv: line 3", "2 fields", "have 3"}},
      {"uneven time column", "u.csv", "time,ABP\n0,1\n0.001,2\n0.003,3\n0.004,4\n", {"u.csv: line 4", "evenly spaced"}},
      {"time column running back", "k.csv", "time,ABP\n1,1\n0,2\n", {"k.csv: line 2", "does not increase"}},
      {"no interval", "i.tsv", "ABP\n1\n2\n", {"i.tsv", "no sample interval"}},
      {"empty text", "z.txt", "\n\n", {"z.txt", "no samples"}},
      {"names without rows", "h.csv", "time,ABP\n", {"h.csv", "no samples"}},
      {"UTF-16 text", "w.csv", std::string("\xFF\xFE" "A\0B\0P\0\n\0" "1\0", 12), {"w.csv", "UTF-16 text is not supported; save it as UTF-8"}},
      {"more columns than a recording has", "c.csv", Repeated("1,", 5000) + "1\n", {"c.csv: line 1", "5001 columns", "4096"}},
      {"a line past the longest", "l.csv", "ABP\n1\n" + Repeated("2,", 600000) + "\n",
       {"l.csv: line 3", "longer than 1048576 bytes", "with 524289 fields", "at most 4096 columns"}},
      {"a long field, cut in the message", "f.csv", "ABP\n1\n" + Repeated("x", 100000) + "\n", {"f.csv: line 3", "\"xxxx", "... (100000 bytes)"}},
      {"a control character, escaped", "e.csv", "ABP\n1\n1\x01\n", {"e.csv: line 3", "\"1\\x01\""}},
      {"a decimal comma", "d.csv", "ABP\n1\n2,5\n", {"d.csv: line 3", "\"2,5\" is not a number", "\".\" as their decimal point"}},
      {"decimal commas read as units", "u.csv", "Time (s);ABP (mmHg)\n0,000;85,5\n0,001;85,6\n",
       {"u.csv: line 2", "column 1: \"0,000\" is a number with a decimal comma", "read as the row of units"}},
      {"a time step too short", "ts.csv", "time,ABP\n0,1\n1e-300,2\n", {"ts.csv: line 2", "steps by 1e-300 s", "1e-06 s to 10 s"}},
      {"a time step too long", "tl.csv", "time,ABP\n0,1\n1e290,2\n", {"tl.csv: line 2", "steps by 1e+290 s"}},
      {"a sampling frequency too high", "fh.hea", "fh 1 1e300 100\nr.dat 16\n", {"fh.hea: line 1", "\"1e300\" Hz is outside", "1 MHz"}},
      {"a sampling frequency too low", "fl.hea", "fl 1 1e-300 100\nr.dat 16\n", {"fl.hea: line 1", "\"1e-300\" Hz is outside"}},
      {"a signal file cut short, no length stated", "cs.hea", "cs 1 100\nshort.dat 16 200 16 0 0 4950 0 x\n",
       {"cs.hea: line 2", "checksum", "cut short", "75 frames were read"}},
      {"a sample count below the signal file's", "sc.hea", "sc 1 100 50\nr.dat 16 200 16 0 0 4950 0 x\n",
       {"sc.hea: line 2", "checksum", "r.dat holds 100 frames, more than the 50 the header states"}},
      {"a time beyond the range of a number", "tb.csv", "time,ABP\n0,1\n1e400,2\n",
       {"tb.csv: line 3", "column 1: the time \"1e400\" is beyond the range of a number"}},
      {"a gain beyond the range of a number", "gb.hea", "gb 1 100 100\nr.dat 16 1e400/mV\n",
       {"gb.hea: line 2", "the gain \"1e400\" is beyond the range of a number"}},
      {"a sampling frequency beyond the range of a number", "fb.hea", "fb 1 1e400 100\nr.dat 16\n",
       {"fb.hea: line 1", "the sampling frequency \"1e400\" is beyond the range of a number"}},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = c.content.empty() ? scratch.Path() / c.file : scratch.Write(c.file, c.content);
    const std::string error = ErrorOf([&] { ReadRecordingFile(file); });
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << c.name << ": " << error;
  }
}

TEST(TextReader, AFileOfManyPiecesReadsAsAWhole) {
  // Beyond the reader's piece of a few MiB, with line ends that fall across pieces (CR LF, and
  // CR alone as old Mac text has them) and a comment, blank lines and an error at the end, whose
  // line must still be counted right.
  Scratch scratch("pieces");
  for (const std::string end : {"\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
    std::string text = "# long" + end + "time\tABP" + end;
    const size_t rows = 700000;
    for (size_t i = 0; i < rows; ++i) {
      text += std::to_string(i * 2) + "e-3\t" + std::to_string(i % 1000) + ".25" + end;
      if (i % 99991 == 0) text += end;
    }
    ASSERT_GT(text.size(), size_t{2} << 22);  // beyond two pieces
    const RecordingData data = ReadRecordingFile(scratch.Write("long.tsv", text));
    const Record& r = data.records[0];
    ASSERT_EQ(r.Length(), static_cast<int64_t>(rows));
    EXPECT_NEAR(r.sampleInterval, 0.002, 1e-12);
    for (size_t i : {size_t{0}, size_t{1}, rows / 2, rows - 1}) EXPECT_EQ(r.samples[0][i], (i % 1000) + 0.25f) << i;
    const size_t blanks = (rows - 1) / 99991 + 1;
    const std::string error = ErrorOf([&] { ReadRecordingFile(scratch.Write("bad.tsv", text + "x\t1" + end)); });
    EXPECT_NE(error.find("bad.tsv: line " + std::to_string(2 + rows + blanks + 1) + ": column 1"), std::string::npos)
        << error;
  }
}

// A line end that the reader's first window of the file ends inside or right after, followed by
// a row that cannot be read: the row is named by its own line, whatever the window cut (the CR
// of a CR LF as its last byte must wait for the LF that the next window brings).
TEST(TextReader, ALineEndAtTheEndOfTheReadersWindowCountsOnce) {
  Scratch scratch("window");
  // The text reader's longest line, which sets its window's size.
  const size_t window = Files::LineReader::WindowBytes(size_t{1} << 20);
  const struct {
    const char* name;
    std::string end;         // the lines' ends
    size_t lastByteOfWindow;  // the byte of the window's end within the line end, from 0
  } cases[] = {
      {"the CR of a CR LF", "\r\n", 0},
      {"the LF of a CR LF", "\r\n", 1},
      {"a CR alone", "\r", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "ABP", then rows of "1", the last one "1.000..." with as many zeros as put the byte of its
    // line end on the window's last byte, then the unreadable row.
    const size_t lastEnd = window - 1 - c.lastByteOfWindow;  // where the last row's line end starts
    std::string text = "ABP" + c.end;
    int lines = 1;
    while (text.size() + 1 + c.end.size() + 2 <= lastEnd) {
      text += "1" + c.end;
      ++lines;
    }
    text += "1." + std::string(lastEnd - text.size() - 2, '0') + c.end;
    ++lines;
    ASSERT_EQ(text[window - 1], c.end[c.lastByteOfWindow]);
    ASSERT_EQ(text.size(), lastEnd + c.end.size());
    text += "x" + c.end + "2" + c.end;
    ReadOptions options;
    options.sampleInterval = 0.001;
    const std::string error = ErrorOf([&] { ReadRecordingFile(scratch.Write("window.txt", text), options); });
    EXPECT_NE(error.find("window.txt: line " + std::to_string(lines + 1) + ": column 1: \"x\" is not a number"),
              std::string::npos)
        << error;
  }
}

// The most columns and the longest line are read, one more refused, in a file read in pieces.
TEST(TextReader, TheBoundsHoldExactlyAtTheBound) {
  Scratch scratch("bounds");
  constexpr size_t kLongestLine = size_t{1} << 20;
  const struct {
    const char* name;
    std::string text;
    size_t channels;  // 0: refused
    std::string reason;
  } cases[] = {
      {"4096 columns", Repeated("1,", 4095) + "1\n" + Repeated("2,", 4095) + "2\n", 4096, ""},
      {"4097 columns", Repeated("1,", 4096) + "1\n" + Repeated("2,", 4096) + "2\n", 0,
       "line 1: 4097 columns, more than the 4096 a text recording may have"},
      {"a line of 1 MiB", "ABP\n1\n" + std::string(kLongestLine - 1, ' ') + "2\n", 1, ""},
      {"a line of 1 MiB and a byte", "ABP\n1\n" + std::string(kLongestLine, ' ') + "2\n", 0,
       "line 3: the line is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.sampleInterval = 0.001;
    const auto file = scratch.Write("bound.csv", c.text);
    if (c.channels == 0) {
      const std::string error = ErrorOf([&] { ReadRecordingFile(file, options); });
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      continue;
    }
    const RecordingData data = ReadRecordingFile(file, options);
    ASSERT_EQ(data.channels.size(), c.channels);
    EXPECT_EQ(data.records[0].samples.back().back(), 2.0f);
  }
}

TEST(TextReader, TwoWholeNumbersARowWarnOfDecimalCommas) {
  struct Case {
    const char* name;
    const char* text;
    bool warned;
  };
  const Case cases[] = {
      {"comma decimals", "85,50\n85,51\n-1,05\n", true},
      {"two integer channels of varying width", "80,5\n81,12\n", false},
      {"a names row", "ABP,PAP\n85,50\n85,51\n", false},
      {"decimals", "85.5,50\n85.5,51\n", false},
      {"three columns", "85,50,1\n85,51,1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.sampleInterval = 0.001;
    const RecordingData data = ParseDelimitedText(c.text, options, "c.csv");
    ASSERT_EQ(data.warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_NE(data.warnings[0].find("c.csv: every row holds two whole numbers, the second always of 2 digits"),
                std::string::npos) << data.warnings[0];
    }
  }
}

TEST(TextReader, AGivenIntervalOutsideTheBoundsIsRefused) {
  for (double interval : {1e-300, 1e-7, 11.0, 1e300}) {
    SCOPED_TRACE(interval);
    ReadOptions options;
    options.sampleInterval = interval;
    const std::string error = ErrorOf([&] { ParseDelimitedText("1\n2\n", options, "i.txt"); });
    EXPECT_NE(error.find("i.txt: the sample interval given"), std::string::npos) << error;
  }
  for (double interval : {1e-6, 10.0}) {
    ReadOptions options;
    options.sampleInterval = interval;
    EXPECT_EQ(ParseDelimitedText("1\n2\n", options, "i.txt").records[0].sampleInterval, interval);
  }
}

TEST(WfdbReader, NullSignalsStoreNothing) {
  SKIP_WITHOUT_RECORDING_DATA();
  Scratch scratch("nulls");
  scratch.Write("xform.dat", TestRecordings::ReadAll(Folder() / "abp" / "xform.dat"));
  std::string header = TestRecordings::ReadAll(Folder() / "abp" / "xform.hea");
  header.replace(header.find(" 4 "), 3, " 1004 ");
  const size_t comments = header.find('#');
  std::string nulls;
  for (int i = 0; i < 1000; ++i) nulls += "~ 0 200/mV 16 0 0 0 0 N" + std::to_string(i) + "\n";
  header.insert(comments, nulls);
  const RecordingData data = ReadRecordingFile(scratch.Write("xform.hea", header));
  ASSERT_EQ(data.channels.size(), 1004u);
  const Record& r = data.records[0];
  EXPECT_EQ(r.Length(), 7500);
  EXPECT_EQ(r.samples[1].size(), 7500u);
  EXPECT_EQ(data.channels[1003].name, "N999");
  for (size_t c = 4; c < 1004; ++c) EXPECT_TRUE(r.samples[c].empty()) << c;
}

}  // namespace
}  // namespace ZefStandIn::Rec
