// The alignment function against signals whose alignment points are known: the arterial
// point is the peak; the ventricular point is the mean of the 50/40/25/15 % crossings of the
// pressure falling after the peak, found within the cycle only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSCoordinator.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using Vasora::AlignmentEvent;
using Vasora::PeakEvent;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);

// Samples that run in straight lines between the given corners {index, value}.
std::vector<float> Lines(const std::vector<std::pair<int, float>>& corners) {
  std::vector<float> samples(corners.back().first + 1);
  for (size_t k = 1; k < corners.size(); ++k) {
    auto [i0, v0] = corners[k - 1];
    auto [i1, v1] = corners[k];
    for (int i = i0; i <= i1; ++i) samples[i] = v0 + (v1 - v0) * float(i - i0) / float(i1 - i0);
  }
  return samples;
}

// Ventricular-like cycles of period 300 from a peak of 100 at 200: a linear fall to 0 over 100
// samples, 100 samples at 0, a linear rise back to the next peak.
std::vector<float> FallingCycles() {
  return Lines({{0, 0}, {200, 100}, {300, 0}, {400, 0}, {500, 100}, {600, 0}, {700, 0}, {800, 100}, {900, 0}});
}
const std::vector<PeakEvent> kFallingPeaks = {{200, 0.0f, 100}, {500, 0.25f, 100}, {800, -0.1f, 100}};

class AlignTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }

  // An alignment function loaded with text, set up for record over the samples and peaks,
  // started at 0.
  MVN::COMPtr<ZEF::ICalcEnum> Align(const wchar_t* text, std::vector<float> samples, std::vector<PeakEvent> peaks,
                                    LONG record = 0) {
    MVN::COMPtr<ZEF::ICalcEnum> align;
    EXPECT_EQ(alignClass.CreateInstance(context_.get(), align.Out()), S_OK);
    EXPECT_EQ(align->Load(MVN::String(text).Interface(), nullptr), S_OK);
    auto pressure = FunctionHost::Samples(std::move(samples));
    auto events = FunctionHost::Peaks(peaks);
    IUnknown* sources[] = {static_cast<ZEF::IEnumFloatEx*>(pressure.get()), static_cast<ZEF::IEnumEventEx*>(events.get())};
    EXPECT_EQ(align->Setup(record, 2, sources, nullptr, 0.001, 0), S_OK);
    EXPECT_EQ(align->Start(0), S_OK);
    return align;
  }
  // A document of its own, with an empty cache.
  void NewDocument() { context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000, 1000}); }
  static MVN::COMPtr<ZEF::IEnumEventEx> Output(ZEF::ICalcEnum* align) {
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    align->QueryInterface(IID_IEnumEventEx, events.OutVoid());
    return events;
  }
  static std::vector<AlignmentEvent> All(ZEF::ICalcEnum* align) {
    return FunctionHost::PullAll<AlignmentEvent>(Output(align).get());
  }

  MVN::COMPtr<FunctionHost::Context> context_ =
      FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000, 1000});
};

TEST_F(AlignTest, ArterialEventsSitAtThePeaks) {
  auto align = Align(L"0", FallingCycles(), kFallingPeaks);
  std::vector<AlignmentEvent> events = All(align.get());
  ASSERT_EQ(events.size(), 2u);  // the last peak starts no cycle
  const std::pair<int, int> ranges[] = {{200, 500}, {500, 800}};
  for (size_t k = 0; k < events.size(); ++k) {
    EXPECT_EQ(events[k].sample, kFallingPeaks[k].sample);
    EXPECT_EQ(events[k].fraction, kFallingPeaks[k].fraction);
    EXPECT_EQ(events[k].rangeStart, ranges[k].first);
    EXPECT_EQ(events[k].rangeEnd, ranges[k].second);
    EXPECT_EQ(events[k].minimumSample, ranges[k].first + 100);  // the first sample at 0
    EXPECT_DOUBLE_EQ(events[k].height, 100.0);
    EXPECT_EQ(events[k].peakValue, 100.0f);
  }
}

// A cycle's minimum is its first lowest sample from its peak up to the next one (NaN left
// out, -0 and +0 alike), as a search sample by sample finds it: random cycles of random
// lengths on a coarse grid of values, with both zeros and gaps, some reaching the peak's value.
TEST_F(AlignTest, TheMinimumIsTheFirstLowestSampleOfTheCycle) {
  std::mt19937 random(5);
  std::vector<float> samples(20000);
  const float grid[] = {-0.0f, 0.0f, -1.5f, 2.0f, 3.5f, -1.5f, 7.0f, kNaN};
  for (float& x : samples) x = grid[random() % 8];
  std::vector<PeakEvent> peaks;
  for (int at = 3; at < 19900; at += 1 + static_cast<int>(random() % 90))
    peaks.push_back({at, 0.0f, random() % 4 == 0 ? -1.5f : 10.0f});
  auto align = Align(L"0", samples, peaks);
  std::vector<AlignmentEvent> events = All(align.get());
  ASSERT_EQ(events.size(), peaks.size() - 1);
  for (size_t k = 0; k < events.size(); ++k) {
    SCOPED_TRACE("cycle " + std::to_string(k));
    std::int32_t lowest = peaks[k].sample;
    float lowestValue = static_cast<float>(peaks[k].value);
    for (std::int32_t i = peaks[k].sample; i < peaks[k + 1].sample; ++i)
      if (samples[i] < lowestValue) lowest = i, lowestValue = samples[i];
    EXPECT_EQ(events[k].minimumSample, lowest);
    const double height = peaks[k].value - double{lowestValue};
    EXPECT_EQ(std::memcmp(&events[k].height, &height, sizeof height), 0) << events[k].height << ", not " << height;
  }
}

TEST_F(AlignTest, VentricularEventsAreTheMeanOfTheFourCrossings) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    std::vector<PeakEvent> peaks;
    std::vector<double> points;  // index + fraction
  };
  std::vector<float> withGaps = FallingCycles();
  withGaps[260] = kNaN;  // a gap on a crossing
  withGaps[262] = std::numeric_limits<float>::infinity();
  withGaps[577] = kNaN;
  const Case cases[] = {
      // Crossings at 50, 60, 75 and 85 samples after the peak.
      {"a linear fall", FallingCycles(), kFallingPeaks, {267.5, 567.5}},
      {"samples that are not finite", withGaps, kFallingPeaks, {267.5, 567.5}},
      // All four levels between two samples: 10.5, 10.6, 10.75, 10.85.
      {"one steep step", Lines({{0, 0}, {10, 100}, {11, 0}, {40, 0}, {50, 100}}), {{10, 0, 100}, {50, 0, 100}},
       {10.675}},
  };
  for (const Case& c : cases) {
    NewDocument();
    auto align = Align(L"-1", c.samples, c.peaks);
    std::vector<AlignmentEvent> events = All(align.get());
    ASSERT_EQ(events.size(), c.points.size()) << c.what;
    for (size_t k = 0; k < events.size(); ++k) {
      EXPECT_NEAR(events[k].sample + double{events[k].fraction}, c.points[k], 1e-5) << c.what;
      EXPECT_LE(std::fabs(events[k].fraction), 0.5f) << c.what;
      EXPECT_EQ(events[k].rangeStart, c.peaks[k].sample) << c.what;
    }
  }
}

TEST_F(AlignTest, ACycleWithoutFourCrossingsMakesNoEventAndMergesNothing) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    std::vector<PeakEvent> peaks;
  };
  const Case cases[] = {
      // The first cycle is flat: its levels are never crossed.
      {"a flat cycle", Lines({{0, 50}, {200, 50}, {250, 0}, {300, 100}, {350, 0}, {400, 100}}),
       {{100, 0, 50}, {200, 0, 50}, {300, 0, 100}, {400, 0, 100}}},
      // The first peak's value lies below the raw pressure of its cycle, which falls through
      // it only in the next cycle: the crossing scan must stop at the cycle's end.
      {"crossings only in the next cycle", Lines({{0, 50}, {200, 50}, {201, 100}, {250, 0}, {300, 100}, {400, 0}}),
       {{100, 0, 10}, {201, 0, 100}, {300, 0, 100}}},
  };
  for (const Case& c : cases) {
    NewDocument();
    auto align = Align(L"-1", c.samples, c.peaks);
    std::vector<AlignmentEvent> events = All(align.get());
    ASSERT_FALSE(events.empty()) << c.what;
    for (const AlignmentEvent& e : events) {
      EXPECT_NE(e.rangeStart, c.peaks[0].sample) << c.what;
      EXPECT_GE(e.sample, e.rangeStart) << c.what;
      EXPECT_LT(e.sample, e.rangeEnd) << c.what;
      // Every event spans exactly one cycle: from one peak to the next.
      size_t k = 0;
      while (k < c.peaks.size() && c.peaks[k].sample != e.rangeStart) ++k;
      ASSERT_LT(k + 1, c.peaks.size()) << c.what;
      EXPECT_EQ(e.rangeEnd, c.peaks[k + 1].sample) << c.what;
    }
  }
}

TEST_F(AlignTest, PeaksWithoutAFiniteValueAreSkipped) {
  std::vector<PeakEvent> peaks = {kFallingPeaks[0], {350, 0, std::numeric_limits<double>::quiet_NaN()},
                                  kFallingPeaks[1], kFallingPeaks[2]};
  auto align = Align(L"0", FallingCycles(), peaks);
  std::vector<AlignmentEvent> events = All(align.get());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].rangeStart, 200);
  EXPECT_EQ(events[0].rangeEnd, 500);
}

TEST_F(AlignTest, TheTextNamesThePressureType) {
  struct Case {
    const wchar_t* text;
    bool arterial;
  };
  const Case cases[] = {{L"0", true}, {L"-1", false}, {L"", false}, {L"-0.4", true}, {L"-0.5", false}, {L"x", false}};
  for (const Case& c : cases) {
    auto align = Align(c.text, FallingCycles(), kFallingPeaks);
    EXPECT_EQ(static_cast<VSEnums::VSAlign*>(align.get())->IsArterial(), c.arterial) << std::wstring(c.text).c_str();
  }
  // Save writes nothing, so its text loads as ventricular.
  auto arterial = Align(L"0", FallingCycles(), kFallingPeaks);
  MVN::String saved;
  ASSERT_EQ(arterial->Save(MVN::StringInterfaceOut(saved)), S_OK);
  EXPECT_TRUE(saved.IsEmpty());
  arterial->Load(saved.Interface(), nullptr);
  EXPECT_FALSE(static_cast<VSEnums::VSAlign*>(arterial.get())->IsArterial());
}

TEST_F(AlignTest, EventsAreKeptPerRecordAndPressureType) {
  std::vector<AlignmentEvent> first = All(Align(L"-1", FallingCycles(), kFallingPeaks).get());
  // A later function over the same record finds them without reading its sources.
  std::vector<AlignmentEvent> again = All(Align(L"-1", {}, {}).get());
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(again[1].sample, first[1].sample);
  // Another record has its own events.
  EXPECT_TRUE(All(Align(L"-1", {}, {}, 1).get()).empty());
  // Another pressure type makes them again, and drops the record's other results.
  auto cache = VSEnums::VSCoordinator::GetOrCreate(context_.get());
  cache->Analysis(0)->records.push_back({});
  std::vector<AlignmentEvent> arterial = All(Align(L"0", FallingCycles(), kFallingPeaks).get());
  ASSERT_EQ(arterial.size(), 2u);
  EXPECT_EQ(arterial[0].sample, 200);
  EXPECT_TRUE(cache->Analysis(0)->records.empty());
}

TEST_F(AlignTest, RecordsOutsideTheRecordingGiveNothing) {
  for (LONG record : {-1L, 2L, 0x7FFFFFFFL}) {
    auto align = Align(L"0", FallingCycles(), kFallingPeaks, record);
    auto events = Output(align.get());
    AlignmentEvent buffer[2];
    ULONG count = 5;
    LONG position = -1;
    EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), S_OK) << record;
    EXPECT_EQ(count, 0u) << record;
    EXPECT_EQ(position, 0) << record;
  }
}

TEST_F(AlignTest, SkipSeekAndIndexMoveOverTheEvents) {
  auto align = Align(L"0", FallingCycles(), kFallingPeaks);
  auto events = Output(align.get());
  LONG skipped = 0;
  EXPECT_EQ(events->Skip(1, &skipped), S_OK);
  EXPECT_EQ(skipped, 1);
  ULONG index = 0;
  events->GetIndex(&index);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(events->Skip(5, &skipped), S_OK);
  EXPECT_EQ(skipped, 1);  // to the end: two events
  EXPECT_EQ(events->Skip(-9, &skipped), S_OK);
  EXPECT_EQ(skipped, -2);
  EXPECT_EQ(events->Seek(1, 200, 0, 0x7FFFFFFF), S_FALSE);  // nothing before the first
  EXPECT_EQ(events->Seek(0, 201, 0, 0x7FFFFFFF), S_OK);
  LONG position = 0;
  events->GetPosition(&position);
  EXPECT_EQ(position, 500);
  EXPECT_EQ(events->Seek(1, 501, 0, 0x7FFFFFFF), S_OK);
  events->GetIndex(&index);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(events->Seek(0, 501, 0, 0x7FFFFFFF), S_FALSE);
  AlignmentEvent buffer[2];
  ULONG count = 0;
  EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), S_FALSE);
  EXPECT_EQ(count, 0u);
  ULONG size = 0, type = 0;
  events->GetRecordSize(&size);
  events->GetEventTypeId(&type);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(type & 0xFFFF, 2u);
  EXPECT_NE(type >> 16, 0u);
}

}  // namespace
