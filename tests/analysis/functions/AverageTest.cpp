// The average function over alignment events with known cycles: groups of N cycles, the
// cycles within the limits averaged sample by sample on their alignment points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSAverageEvent.h"
#include "analysis/functions/VSCoordinator.h"
#include "foundation/MissingValue.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using Vasora::AlignmentEvent;
using VSEnums::VSAverageEvent;

CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);

// Together with kInterval this gives a period of 0.1 s, the value the period limits in the cases
// are chosen around.
constexpr int kCycle = 100;  // samples per cycle
constexpr int kAlign = 30;   // alignment point after the cycle's start
constexpr double kInterval = 0.001;

// Cycle k spans [100 k, 100 k + 100) with the value amplitude[k] * (sample in cycle + 1).
struct Train {
  // One entry per cycle, so the length of this list sets the number of cycles, samples and events.
  std::vector<float> amplitudes;
  std::vector<double> heights;  // per cycle; 20 when not given

  // The ramp starts at 1 rather than 0, so with amplitudes above zero no sample is 0, and distinct
  // amplitudes tell the cycles apart. Value(250) is amplitudes[2] * 51. The index must lie within
  // the train.
  float Value(int x) const { return amplitudes[x / kCycle] * float(x % kCycle + 1); }
  std::vector<float> Samples() const {
    std::vector<float> samples(amplitudes.size() * kCycle);
    for (size_t x = 0; x < samples.size(); ++x) samples[x] = Value(int(x));
    return samples;
  }
  std::vector<AlignmentEvent> Events() const {
    std::vector<AlignmentEvent> events;
    for (size_t k = 0; k < amplitudes.size(); ++k) {
      int start = int(k) * kCycle;
      // Heights are set by hand and do not follow from the samples, so a case can put a cycle
      // outside the height limits without changing the averages expected of the others.
      double height = k < heights.size() ? heights[k] : 20.0;
      // Cycle 2 gets its alignment point at 230 and the range 200 to 300, whose end is the start
      // of the next cycle.
      events.push_back({start + kAlign, 0.0f, height, start, start + kCycle, start + kCycle - 1, 100.0f});
    }
    return events;
  }
};

class AverageTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }

  // Returns a started function over its own copies of the channel and the events. Empty vectors
  // are allowed, which the tests use to look at the text's limits or at groups already cached.
  MVN::COMPtr<ZEF::ICalcEnum> Average(const wchar_t* text, const std::vector<float>& samples,
                                      const std::vector<AlignmentEvent>& events, LONG record = 0) {
    MVN::COMPtr<ZEF::ICalcEnum> average;
    EXPECT_EQ(averageClass.CreateInstance(context_.get(), average.Out()), S_OK);
    EXPECT_EQ(average->Load(MVN::String(text).Interface(), nullptr), S_OK);
    auto channel = FunctionHost::Samples(samples);
    auto alignments = FunctionHost::Events(events);
    IUnknown* sources[] = {static_cast<ZEF::IEnumFloatEx*>(channel.get()),
                           static_cast<ZEF::IEnumEventEx*>(alignments.get())};
    EXPECT_EQ(average->Setup(record, 2, sources, nullptr, kInterval, 0), S_OK);
    EXPECT_EQ(average->Start(0), S_OK);
    return average;
  }
  // Keeps a reference to the event object, so a group stays readable after the enumerator that
  // delivered it is gone.
  struct Group {
    LONG position;
    MVN::COMPtr<VSAverageEvent> event;
  };
  // Collects the groups two at a time, so a result can span several calls of Next.
  static std::vector<Group> All(ZEF::ICalcEnum* average) {
    MVN::COMPtr<ZEF::IEnumEventObjectEx> output;
    average->QueryInterface(IID_IEnumEventObjectEx, output.OutVoid());
    std::vector<Group> groups;
    // Bounds the number of calls, so an enumerator that never reports its end fails a test instead
    // of hanging it.
    for (int guard = 0; guard < 1000; ++guard) {
      ZEF::EventObjectRecord records[2] = {};
      ULONG count = 0;
      LONG next = 0;
      HRESULT result = output->Next(2, 0x7FFFFFFF, records, &count, &next);
      for (ULONG i = 0; i < count; ++i) {
        // The COMPtr takes a reference of its own; the Release that follows gives back the one
        // that came with the record. Swapping the two could destroy the object before it is kept.
        groups.push_back({records[i].sample, MVN::COMPtr<VSAverageEvent>(static_cast<VSAverageEvent*>(records[i].object))});
        records[i].object->Release();
      }
      // Checked after the records are stored, so those delivered together with a result other than
      // S_OK are not lost.
      if (result != S_OK || count == 0) break;
    }
    return groups;
  }

  // A single record, numbered 0, longer than any train used here.
  MVN::COMPtr<FunctionHost::Context> context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100000});
};

TEST_F(AverageTest, GroupsAverageTheirCyclesWithinTheLimits) {
  struct Case {
    const char* what;
    const wchar_t* text;
    Train train;
    std::vector<std::set<int>> used;  // per group, the cycles averaged
  };
  // Cycle 0 is in no group and the last cycle is only read ahead, so five cycles with N = 1 give
  // the groups 1, 2 and 3. A height equal to the minimum is left out. A maximum period of 0 is a
  // real limit that 0.1 s exceeds, unlike a maximum height of -1.
  const Case cases[] = {
      {"one cycle per group", L"-1 1 0 -1 0 600", {{1, 2, 3, 4, 5}, {}}, {{1}, {2}, {3}}},
      {"two cycles per group", L"-1 2 0 -1 0 600", {{1, 2, 3, 4, 5, 6, 7, 8}, {}}, {{1, 2}, {3, 4}, {5, 6}}},
      {"three cycles per group", L"-1 3 0 -1 0 600", {{1, 2, 3, 4, 5, 6, 7, 8}, {}}, {{1, 2, 3}, {4, 5, 6}}},
      {"a cycle below the minimum height", L"-1 3 10 -1 0 600", {{1, 2, 3, 4, 5, 6, 7, 8}, {20, 20, 5, 20}},
       {{1, 3}, {4, 5, 6}}},
      {"a cycle at the minimum height exactly", L"-1 3 10 -1 0 600", {{1, 2, 3, 4, 5, 6, 7, 8}, {20, 10}},
       {{2, 3}, {4, 5, 6}}},
      {"a cycle above the maximum height", L"-1 2 0 30 0 600", {{1, 2, 3, 4, 5, 6}, {20, 20, 40}}, {{1}, {3, 4}}},
      {"periods outside the limits", L"-1 2 0 -1 0.2 2", {{1, 2, 3, 4, 5, 6}, {}}, {{}, {}}},
      {"a maximum period of 0", L"-1 1 0 -1 0 0", {{1, 2, 3}, {}}, {{}}},
  };
  for (const Case& c : cases) {
    // Two successive cases share the same text but differ in their heights. In one document the
    // second would find the groups cached by the first.
    context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100000});
    auto average = Average(c.text, c.train.Samples(), c.train.Events());
    std::vector<Group> groups = All(average.get());
    ASSERT_EQ(groups.size(), c.used.size()) << c.what;
    int n = static_cast<VSEnums::VSAverage*>(average.get())->Limits().cyclesPerGroup;
    for (size_t g = 0; g < groups.size(); ++g) {
      VSAverageEvent& event = *groups[g].event.get();
      SCOPED_TRACE(testing::Message() << c.what << ", group " << g);
      // The group's first event is the cycle before its first member. With N = 2, group 1 stands
      // at sample 200 while its first cycle is 3.
      EXPECT_EQ(groups[g].position, int(g) * n * kCycle);  // the range start of its first event
      EXPECT_EQ(event.firstCycle, int(g) * n + 1);
      EXPECT_EQ(event.groupIndex, int(g));
      // N + 1 entries: the preceding cycle at index 0, then the N members. Index 0 is expected
      // unused, as that cycle is not in the group's set.
      ASSERT_EQ(event.events.size(), size_t(n) + 1);
      ASSERT_EQ(event.used.size(), size_t(n) + 1);
      for (int j = 0; j <= n; ++j) EXPECT_EQ(event.used[j], c.used[g].count(int(g) * n + j) == 1) << j;
      // A group whose cycles all fail the limits is still delivered, but empty and with zeros. The
      // value is preset to 1 so that the 0 must have been written by GetValue.
      if (c.used[g].empty()) {
        EXPECT_TRUE(event.samples.empty());
        EXPECT_EQ(event.referenceIndex, 0);
        EXPECT_EQ(event.meanPeriod, 0.0f);
        double value = 1;
        event.GetValue(0, 0, &value);
        EXPECT_EQ(value, 0.0);
        continue;
      }
      EXPECT_FLOAT_EQ(event.meanPeriod, 0.1f);
      // The window opens one cycle before the averaged one, so the alignment point lies at 100 +
      // 30 = 130 of its 200 samples.
      EXPECT_EQ(event.referenceIndex, kCycle + kAlign);  // from the previous cycle's start
      ASSERT_EQ(event.samples.size(), size_t(2 * kCycle));
      for (int t = 0; t < 2 * kCycle; ++t) {
        float sum = 0;
        // The window of cycle j starts at sample (j - 1) * 100. For cycles 1 and 2 with amplitudes
        // 2 and 3, position 130 takes samples 130 and 230: 2 * 31 = 62 and 3 * 31 = 93, with the
        // mean 77.5.
        for (int j : c.used[g]) sum += c.train.Value((j - 1) * kCycle + t);
        float expected = c.used[g].size() > 1 ? sum / float(c.used[g].size()) : sum;
        ASSERT_FLOAT_EQ(event.samples[t], expected) << "sample " << t;
      }
      double value = 0;
      event.GetValue(0, 0, &value);
      EXPECT_EQ(value, double(event.firstCycle));
    }
  }
}

TEST_F(AverageTest, AMisplacedAlignmentPointLeavesItsCycleOut) {
  Train train{{1, 2, 3, 4}, {}};
  std::vector<AlignmentEvent> events = train.Events();
  // Moves the point to 205 while the cycle's range stays 100 to 200. Height and period still pass,
  // so the point alone is what excludes the cycle.
  events[1].sample = events[1].rangeEnd + 5;  // outside its own cycle
  auto average = Average(L"-1 2 0 -1 0 600", train.Samples(), events);
  std::vector<Group> groups = All(average.get());
  ASSERT_EQ(groups.size(), 1u);
  const VSAverageEvent& event = *groups[0].event.get();
  EXPECT_FALSE(event.used[1]);
  ASSERT_TRUE(event.used[2]);
  ASSERT_EQ(event.samples.size(), size_t(2 * kCycle));
  // Cycle 2 is averaged alone and its window starts at sample 100, so position 110 shows sample
  // 210 unchanged: 3 * 11 = 33.
  EXPECT_EQ(event.samples[kCycle + 10], train.Value(2 * kCycle + 10));
}

TEST_F(AverageTest, APositionIsAveragedOverTheCyclesWithASampleThereAndIsAGapWhereNoneHas) {
  // Groups of two: cycles 1 and 2, then 3 and 4. Cycle 2 has a gap where cycle 1 has a sample;
  // cycles 3 and 4 both have one at the same position of the average.
  Train train{{1, 2, 3, 4, 5, 6}, {}};
  std::vector<float> samples = train.Samples();
  const float gap = std::numeric_limits<float>::quiet_NaN();
  // Sample 210 is position 110 in the window of cycle 2, where cycle 1 has sample 110 to offer.
  samples[2 * kCycle + 10] = gap;
  // Samples 320 and 420 both fall on position 120, in the windows of cycles 3 and 4, so nothing is
  // left to average there.
  samples[3 * kCycle + 20] = samples[4 * kCycle + 20] = gap;
  auto average = Average(L"-1 2 0 -1 0 600", samples, train.Events());
  std::vector<Group> groups = All(average.get());
  ASSERT_EQ(groups.size(), 2u);
  // Sample t of the average is sample t of each cycle's window, which starts a cycle early.
  const VSAverageEvent& first = *groups[0].event.get();
  ASSERT_EQ(first.samples.size(), size_t(2 * kCycle));
  EXPECT_EQ(first.samples[kCycle + 10], train.Value(kCycle + 10));  // cycle 1 alone
  EXPECT_FLOAT_EQ(first.samples[kCycle + 11], (train.Value(kCycle + 11) + train.Value(2 * kCycle + 11)) / 2);
  // The gap of cycle 2 lies in the window of cycle 3 too, before its start.
  const VSAverageEvent& second = *groups[1].event.get();
  // Position 10 is sample 210 for cycle 3, which is the gap, and sample 310 for cycle 4, which
  // gives 4 * 11 = 44.
  EXPECT_EQ(second.samples[10], train.Value(3 * kCycle + 10));  // cycle 4 alone
  EXPECT_TRUE(std::isnan(second.samples[kCycle + 20]));
  EXPECT_FLOAT_EQ(second.samples[kCycle + 21], (train.Value(3 * kCycle + 21) + train.Value(4 * kCycle + 21)) / 2);
  // The samples of the train start at 1, so a 0 in an average could only come from a position
  // filled without data.
  for (const Group& group : groups)
    for (float value : group.event->samples) EXPECT_NE(value, 0.0f) << "no position is a zero pressure";
}

TEST_F(AverageTest, EachPositionIsTheMeanFromZeroOfItsCyclesSamplesAndAGapWhereNoneIsFinite) {
  // Signed zeros, infinities and NaNs at chosen samples, averaged over one and over several
  // cycles: a position's value is the sum from zero (+0 for -0) of the finite samples there,
  // divided by their number when more than one, and the gap pattern where none is finite.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Special {
    int sample;
    float value;
  };
  struct Case {
    const char* what;
    const wchar_t* text;
    std::vector<Special> specials;
    size_t dataEnd;  // the channel's samples end here, within a cycle; 0: after the last
  };
  // Sample 105 is position 105 in the window of cycle 1. In the two-cycle case 205 meets it there,
  // so two negative zeros are summed. The shortened data end at sample 437, inside cycle 4.
  const Case cases[] = {
      {"one cycle per group", L"-1 1 0 -1 0 600",
       {{105, -0.0f}, {150, nan}, {199, inf}, {200, -inf}, {230, -0.0f}, {310, nan}}, 0},
      {"two cycles per group", L"-1 2 0 -1 0 600",
       {{105, -0.0f}, {205, -0.0f}, {150, nan}, {250, -inf}, {160, inf}, {360, -0.0f}, {460, nan}}, 0},
      {"one cycle per group, the data ending in a cycle", L"-1 1 0 -1 0 600", {{105, -0.0f}}, 4 * kCycle + 37},
      {"two cycles per group, the data ending in a cycle", L"-1 2 0 -1 0 600", {{105, -0.0f}}, 4 * kCycle + 37},
  };
  // Compares bit patterns because == would accept -0 for +0 and would reject a NaN even against
  // the same NaN.
  auto bits = [](float value) {
    std::uint32_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100000});
    Train train{{1, 2, 3, 4, 5, 6, 7}, {}};
    std::vector<float> samples = train.Samples();
    for (const Special& special : c.specials) samples[special.sample] = special.value;
    if (c.dataEnd) samples.resize(c.dataEnd);
    auto average = Average(c.text, samples, train.Events());
    int n = static_cast<VSEnums::VSAverage*>(average.get())->Limits().cyclesPerGroup;
    std::vector<Group> groups = All(average.get());
    ASSERT_FALSE(groups.empty());
    for (const Group& group : groups) {
      const VSAverageEvent& event = *group.event.get();
      // The length stays at two cycles even where the data end early; positions past the end
      // become gaps instead of shortening the average.
      ASSERT_EQ(event.samples.size(), size_t(2 * kCycle));
      for (int t = 0; t < 2 * kCycle; ++t) {
        // Starting from +0 matters: +0 plus -0 is +0, so even a lone sample of -0 must come out as
        // +0.
        float sum = 0.0f;
        int finite = 0;
        for (int j = 1; j <= n; ++j) {
          // The window of the group's member j starts one cycle before it. With firstCycle 3, j =
          // 2 and t = 50 this is sample 350, in the window of cycle 4.
          const size_t at = size_t((event.firstCycle + j - 2) * kCycle + t);
          if (at >= samples.size()) continue;  // past the data: no sample
          float x = samples[at];
          if (!std::isfinite(x)) continue;
          sum += x;
          ++finite;
        }
        // The gap must be exactly the pattern of MissingFloat, not just some NaN. The sum is
        // divided only when two or more samples were finite.
        const float expected = finite == 0 ? MVN::MissingFloat() : finite > 1 ? sum / float(finite) : sum;
        ASSERT_EQ(bits(event.samples[size_t(t)]), bits(expected)) << "group at " << group.position << ", position " << t;
      }
    }
  }
}

TEST_F(AverageTest, TheTextGivesNAndTheLimits) {
  struct Case {
    const wchar_t* text;
    Vasora::AverageLimits limits;  // min period, max period, min height, max height, N
  };
  // The text lists N, heights, then periods, while the struct starts with the periods. N is
  // rounded (2.6 gives 3) and kept from 1 to 10,000; a missing maximum becomes -1.
  const Case cases[] = {
      {L"0 3 10 200 0.2 2", {0.2, 2, 10, 200, 3}},
      {L"0 2.6", {0, -1, 0, -1, 3}},
      {L"0 0", {0, -1, 0, -1, 1}},
      {L"0", {0, -1, 0, -1, 1}},
      {L"-1 1 0 -1 0 600", {0, 600, 0, -1, 1}},
      {L"0 1e9", {0, -1, 0, -1, 10000}},
  };
  for (const Case& c : cases) {
    auto average = Average(c.text, {}, {});
    const Vasora::AverageLimits& limits = static_cast<VSEnums::VSAverage*>(average.get())->Limits();
    EXPECT_EQ(limits.cyclesPerGroup, c.limits.cyclesPerGroup) << std::wstring(c.text).c_str();
    EXPECT_EQ(limits.minHeight, c.limits.minHeight);
    EXPECT_EQ(limits.maxHeight, c.limits.maxHeight);
    EXPECT_EQ(limits.minPeriod, c.limits.minPeriod);
    EXPECT_EQ(limits.maxPeriod, c.limits.maxPeriod);
  }
}

TEST_F(AverageTest, OtherLimitsDropTheRecordsGroupsAndMeasurements) {
  Train train{{1, 2, 3, 4, 5}, {}};
  All(Average(L"-1 1 0 -1 0 600", train.Samples(), train.Events()).get());
  auto cache = VSEnums::VSCoordinator::GetOrCreate(context_.get());
  ASSERT_EQ(cache->Average(0)->groups.size(), 3u);
  // A blank entry stands in for measurements made from these groups, so it can be seen whether
  // they are dropped too.
  cache->Analysis(0)->records.push_back({});
  // The difference of 1e-11 is larger than the spacing of doubles near 600, so the two numbers are
  // not equal, yet they must count as the same limit. The sources are empty, so the groups can
  // only be the cached ones.
  Average(L"-1 1 0 -1 0 600.00000000001", {}, {});  // the same limits
  EXPECT_EQ(cache->Average(0)->groups.size(), 3u);
  EXPECT_EQ(cache->Analysis(0)->records.size(), 1u);
  // A minimum height of 5 would still admit these cycles of height 20. The change of the limit is
  // enough to discard the groups and the measurements built on them.
  Average(L"-1 1 5 -1 0 600", {}, {});
  EXPECT_TRUE(cache->Average(0)->groups.empty());
  EXPECT_TRUE(cache->Analysis(0)->records.empty());
}

TEST_F(AverageTest, SkipSeekAndIndexMoveOverTheGroups) {
  Train train{{1, 2, 3, 4, 5, 6, 7, 8}, {}};
  // Eight cycles in pairs give three groups, at positions 0, 200 and 400.
  auto average = Average(L"-1 2 0 -1 0 600", train.Samples(), train.Events());
  MVN::COMPtr<ZEF::IEnumEventObjectEx> output;
  average->QueryInterface(IID_IEnumEventObjectEx, output.OutVoid());
  LONG skipped = 0;
  EXPECT_EQ(output->Skip(2, &skipped), S_OK);
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(output->Skip(9, &skipped), S_OK);
  EXPECT_EQ(skipped, 1);  // three groups
  EXPECT_EQ(output->Skip(-9, &skipped), S_OK);
  EXPECT_EQ(skipped, -3);
  // With 0 as its first argument Seek goes to the first group at or after the position: 150 leads
  // to the one at 200. With 1, below, it goes to the last group before the position, here the one
  // at 0.
  EXPECT_EQ(output->Seek(0, 150, 0, 0x7FFFFFFF), S_OK);
  ULONG index = 0;
  output->GetIndex(&index);
  EXPECT_EQ(index, 1u);
  LONG position = 0;
  output->GetPosition(&position);
  EXPECT_EQ(position, 200);
  EXPECT_EQ(output->Seek(1, 150, 0, 0x7FFFFFFF), S_OK);
  output->GetIndex(&index);
  EXPECT_EQ(index, 0u);
  // Position 0 holds the first group and a backward search looks strictly before it, so nothing is
  // found.
  EXPECT_EQ(output->Seek(1, 0, 0, 0x7FFFFFFF), S_FALSE);
  ZEF::EventObjectRecord record{};
  ULONG count = 0;
  // Three steps reach the end from wherever the failed search left the enumerator, as Skip stops
  // at the last group.
  output->Skip(3, &skipped);
  EXPECT_EQ(output->Next(1, 0x7FFFFFFF, &record, &count, &position), S_FALSE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(position, 0x7FFFFFFF);
}

TEST_F(AverageTest, ARecordOutsideTheRecordingGivesNothing) {
  Train train{{1, 2, 3, 4}, {}};
  // The document has record 0 alone, so record 3 must give no groups, although its sources hold
  // enough cycles for two.
  EXPECT_TRUE(All(Average(L"-1 1 0 -1 0 600", train.Samples(), train.Events(), 3).get()).empty());
}

}  // namespace
