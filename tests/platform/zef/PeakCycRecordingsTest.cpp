// The cycle detector on the real arterial recordings. No reference beat annotations exist
// in the project, so what is checked is what a correct beat series must show: a plausible
// heart rate; intervals consistent with their neighbours (no beat counted twice, which
// would halve an interval, none lost in clean stretches, which would double one); every
// event at the local maximum of the pressure; the same events in any batch split; and on
// the recording with artefacts, nothing during the zeroing and one event per flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/zef/detect/PeakCycDetector.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tests/platform/zef/TestRecordings.h"

namespace ZefStandIn::Detect {
namespace {

using Rec::ReadOptions;
using Rec::ReadRecordingFile;

struct Channel {
  std::vector<float> x;
  double dt;
};

Channel Load(const char* relative, int channel, double givenInterval = 0) {
  ReadOptions options;
  options.sampleInterval = givenInterval;
  const Rec::RecordingData data = ReadRecordingFile(TestRecordings::Folder() / "abp" / relative, options);
  return {data.records[0].samples[channel], data.records[0].sampleInterval};
}

std::vector<PeakEvent> Detect(const Channel& c, double minHeight, double minPeriod, int64_t batch = 0) {
  PeakCycDetector detector({minHeight, minPeriod, c.dt});
  std::vector<PeakEvent> events;
  const int64_t n = static_cast<int64_t>(c.x.size());
  if (batch <= 0) batch = n;
  for (int64_t at = 0; at < n; at += batch) detector.Feed(c.x.data() + at, std::min(batch, n - at), events);
  detector.Finish(events);
  return events;
}

struct Rhythm {
  double medianRate = 0;      // bpm
  int inconsistent = 0;       // intervals more than 20 % from the median of their neighbours
  double shortestShare = 1e9; // the shortest interval over the median of its neighbours
  double longestShare = 0;
};

// The beats from `from` s to `to` s.
Rhythm RhythmOf(const std::vector<PeakEvent>& events, double dt, double from = 0, double to = 1e99) {
  std::vector<double> intervals;
  for (size_t k = 1; k < events.size(); ++k)
    if (events[k - 1].index * dt >= from && events[k].index * dt <= to)
      intervals.push_back((events[k].index - events[k - 1].index) * dt);
  Rhythm r;
  if (intervals.empty()) return r;
  std::vector<double> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  r.medianRate = 60 / sorted[sorted.size() / 2];
  constexpr size_t kNeighbours = 4;  // on each side
  for (size_t k = 0; k < intervals.size(); ++k) {
    std::vector<double> around(intervals.begin() + (k > kNeighbours ? k - kNeighbours : 0),
                               intervals.begin() + std::min(intervals.size(), k + kNeighbours + 1));
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double share = intervals[k] / around[around.size() / 2];
    if (std::fabs(share - 1) > 0.2) ++r.inconsistent;
    r.shortestShare = std::min(r.shortestShare, share);
    r.longestShare = std::max(r.longestShare, share);
  }
  return r;
}

// Every event is the highest sample within `reach` s around it.
void ExpectLocalMaxima(const Channel& c, const std::vector<PeakEvent>& events, double reach) {
  const int64_t n = static_cast<int64_t>(c.x.size()), r = static_cast<int64_t>(reach / c.dt);
  for (const PeakEvent& e : events) {
    const auto top = *std::max_element(c.x.begin() + std::max<int64_t>(0, e.index - r), c.x.begin() + std::min(n, e.index + r + 1));
    EXPECT_EQ(e.value, c.x[e.index]);
    EXPECT_EQ(e.value, top) << "event at " << e.index * c.dt << " s";
  }
}

void ExpectSameInBatches(const Channel& c, const std::vector<PeakEvent>& whole, double minHeight, double minPeriod) {
  for (int64_t batch : {1, 7, 4096}) {
    const std::vector<PeakEvent> split = Detect(c, minHeight, minPeriod, batch);
    ASSERT_EQ(split.size(), whole.size()) << "batch " << batch;
    for (size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(split[k].index, whole[k].index) << "batch " << batch;
  }
}

TEST(PeakCycRecordings, XformCleanAdultPressureWithEctopicBeats) {
  SKIP_WITHOUT_RECORDING_DATA();
  const Channel abp = Load("xform.hea", 1);  // 60 s at 125 Hz
  const std::vector<PeakEvent> events = Detect(abp, 20, 0);
  // 73 beats; two stretches of ectopic beats (near 9-11 s and 39-42 s) hold beats whose
  // pulse pressure (9 to 13 mmHg) is below the minimum height: they are not counted.
  EXPECT_GE(events.size(), 70u);
  EXPECT_LE(events.size(), 76u);
  const Rhythm r = RhythmOf(events, abp.dt);
  EXPECT_GT(r.medianRate, 65);
  EXPECT_LT(r.medianRate, 85);
  EXPECT_LE(r.inconsistent, 8);
  EXPECT_GT(r.shortestShare, 0.6);  // the earliest premature beat; a doubled beat would be far less
  EXPECT_LT(r.longestShare, 2.5);
  EXPECT_EQ(RhythmOf(events, abp.dt, 12, 38).inconsistent, 0);  // the regular stretch
  ExpectLocalMaxima(abp, events, 0.2);
  ExpectSameInBatches(abp, events, 20, 0);
  // A lower minimum height also counts the weak ectopic beats, and nothing is doubled.
  const std::vector<PeakEvent> low = Detect(abp, 8, 0);
  EXPECT_GT(low.size(), events.size());
  EXPECT_GT(RhythmOf(low, abp.dt).shortestShare, 0.45);
}

TEST(PeakCycRecordings, OneKilohertzPressureWithDicroticNotchesIsNeverDoubled) {
  SKIP_WITHOUT_RECORDING_DATA();
  const Channel abp = Load("exampleWaveform_1kHz.txt", 0, 0.001);  // about 5 min
  const std::vector<PeakEvent> events = Detect(abp, 20, 0);
  const Rhythm r = RhythmOf(events, abp.dt);
  EXPECT_GT(r.medianRate, 45);
  EXPECT_LT(r.medianRate, 65);
  EXPECT_EQ(r.inconsistent, 0);
  EXPECT_NEAR(static_cast<double>(events.size()), 302.5 * r.medianRate / 60, 5);
  ExpectLocalMaxima(abp, events, 0.3);
  ExpectSameInBatches(abp, events, 20, 0);
  // The dicrotic wave rises only a few mmHg from the notch: even a minimum height of 5 mmHg,
  // with or without a minimum period, finds the same beats.
  for (auto [height, period] : {std::pair{10.0, 0.0}, {5.0, 0.0}, {5.0, 0.25}}) {
    const std::vector<PeakEvent> other = Detect(abp, height, period);
    ASSERT_EQ(other.size(), events.size()) << "minimum height " << height << ", period " << period;
    for (size_t k = 0; k < events.size(); ++k) EXPECT_EQ(other[k].index, events[k].index);
  }
}

TEST(PeakCycRecordings, MimicSegmentWithFlushesAndZeroing) {
  SKIP_WITHOUT_RECORDING_DATA();
  const Channel abp = Load("3975656_0013.hea", 2);  // 145 s at 125 Hz
  const std::vector<PeakEvent> events = Detect(abp, 20, 0.25);
  // From 24 s on the pressure is clean (about 60 to 75 bpm).
  const Rhythm clean = RhythmOf(events, abp.dt, 24, 1e9);
  EXPECT_GT(clean.medianRate, 55);
  EXPECT_LT(clean.medianRate, 80);
  EXPECT_EQ(clean.inconsistent, 0);
  EXPECT_GT(clean.shortestShare, 0.8);
  EXPECT_LT(clean.longestShare, 1.25);
  std::vector<PeakEvent> cleanEvents;
  std::copy_if(events.begin(), events.end(), std::back_inserter(cleanEvents), [&](const PeakEvent& e) { return e.index * abp.dt > 24; });
  ExpectLocalMaxima(abp, cleanEvents, 0.15);
  ExpectSameInBatches(abp, events, 20, 0.25);
  // The transducer is zeroed from 7.5 s to 20.2 s: no cycle there.
  for (const PeakEvent& e : events) EXPECT_FALSE(e.index * abp.dt > 7.5 && e.index * abp.dt < 20.2) << e.index * abp.dt;
  // The flush from 20.45 s to 21.7 s, clipped at 270 mmHg, is one event at its centre.
  int inFlush = 0;
  for (const PeakEvent& e : events)
    if (e.index * abp.dt > 20.45 && e.index * abp.dt < 21.7) {
      ++inFlush;
      EXPECT_NEAR(e.value, 270, 0.01);
      EXPECT_NEAR(e.index * abp.dt, 21.08, 0.05);
    }
  EXPECT_EQ(inFlush, 1);
}

}  // namespace
}  // namespace ZefStandIn::Detect
