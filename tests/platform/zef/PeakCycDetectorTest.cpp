// The cycle detector on synthetic signals whose beats are known: every beat found once, at
// its maximum, in any batch split, and nothing reported past a pending peak.
#include "platform/zef/detect/PeakCycDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/SyntheticPressure.h"

namespace ZefStandIn::Detect {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

// Runs the detector over the samples in batches of `batch` (0: all at once) and checks on the
// way that no event comes before what SettledBefore promised.
std::vector<PeakEvent> Detect(const std::vector<float>& x, const PeakCycParams& params, int64_t batch = 0) {
  PeakCycDetector detector(params);
  std::vector<PeakEvent> events;
  const int64_t n = static_cast<int64_t>(x.size());
  if (batch <= 0) batch = std::max<int64_t>(n, 1);
  int64_t settled = 0;
  for (int64_t at = 0; at < n; at += batch) {
    const size_t before = events.size();
    const int64_t count = std::min(batch, n - at);
    detector.Feed(x.data() + at, count, events);
    for (size_t k = before; k < events.size(); ++k)
      EXPECT_GE(events[k].index, settled) << "an event before the settled position, batch " << batch;
    settled = detector.SettledBefore();
    EXPECT_LE(settled, detector.Consumed());
    EXPECT_EQ(detector.Consumed(), at + count);
  }
  const size_t before = events.size();
  detector.Finish(events);
  for (size_t k = before; k < events.size(); ++k) EXPECT_GE(events[k].index, settled);
  for (size_t k = 1; k < events.size(); ++k) EXPECT_LT(events[k - 1].index, events[k].index);
  for (const PeakEvent& e : events) {
    EXPECT_GE(e.fraction, -0.5);
    EXPECT_LE(e.fraction, 0.5);
  }
  return events;
}

PeakCycParams Params(double minHeight, double minPeriod, double rate) { return {minHeight, minPeriod, 1.0 / rate}; }

// The arterial shape at a heart rate: the human one up to 250 bpm, the mouse one above,
// its times shortened when the rate is above the preset's own.
Synthetic::ArterialShape ArteryAt(double heartRate) {
  Synthetic::ArterialShape shape = heartRate <= 250 ? Synthetic::HumanArtery() : Synthetic::MouseArtery();
  const double squeeze = std::min(1.0, shape.heartRate / heartRate);
  shape.riseTime *= squeeze;
  shape.ejection *= squeeze;
  shape.dicroticWave *= squeeze;
  shape.heartRate = heartRate;
  return shape;
}

struct Beat {
  double time;  // seconds from the first sample
  double value;
};

// The systolic peaks of a periodic arterial signal sampled from `start` for `duration` s.
std::vector<Beat> TruePeaks(const Synthetic::ArterialWaveform& wave, double start, double duration) {
  std::vector<Beat> beats;
  const double T = wave.Period(), top = wave.Truth().systolic.time;
  for (double k = std::ceil((start - top) / T); top + k * T < start + duration; k += 1)
    if (top + k * T >= start) beats.push_back({top + k * T - start, wave.Truth().systolic.value});
  return beats;
}

// How far from the true top the pressure stays within `drop` of the peak, s.
double TopWidth(const Synthetic::ArterialWaveform& wave, double drop) {
  const double top = wave.Truth().systolic.time, peak = wave.Truth().systolic.value, step = 1e-5;
  double width = 0;
  for (double t = top - wave.Period() / 2; t < top + wave.Period() / 2; t += step)
    if (wave.Pressure(t) >= peak - drop) width = std::max(width, std::fabs(t - top));
  return width;
}

struct Matching {
  int missed = 0, extra = 0;
  double worstTime = 0, worstValue = 0;  // of the matched events
};

// Pairs events and beats that lie within a quarter period of each other.
Matching Match(const std::vector<PeakEvent>& events, const std::vector<Beat>& beats, double rate, double period) {
  Matching m;
  std::vector<bool> used(events.size(), false);
  for (const Beat& beat : beats) {
    int best = -1;
    double bestDistance = period / 4;
    for (size_t k = 0; k < events.size(); ++k) {
      const double d = std::fabs((events[k].index + events[k].fraction) / rate - beat.time);
      if (!used[k] && d < bestDistance) best = static_cast<int>(k), bestDistance = d;
    }
    if (best < 0) {
      ++m.missed;
      continue;
    }
    used[best] = true;
    m.worstTime = std::max(m.worstTime, bestDistance);
    m.worstValue = std::max(m.worstValue, std::fabs(events[best].value - beat.value));
  }
  m.extra = static_cast<int>(std::count(used.begin(), used.end(), false));
  return m;
}

struct ArterialCase {
  const char* name;
  double heartRate;   // bpm
  double rate;        // Hz
  double noiseSd;     // mmHg
  double systolic;    // 0: the preset's
  double diastolic;   // 0: the preset's
  double minHeight;   // mmHg
  double minPeriod;   // s
};

class ArterialBeats : public ::testing::TestWithParam<ArterialCase> {};

TEST_P(ArterialBeats, EveryBeatOnceAtItsPeakInAnyBatchSplit) {
  const ArterialCase& c = GetParam();
  Synthetic::ArterialShape shape = ArteryAt(c.heartRate);
  if (c.systolic > 0) {  // a low pulse pressure: the notch and dicrotic wave scaled into it
    const double scale = (c.systolic - c.diastolic) / (shape.systolic - shape.diastolic);
    shape.notch = c.diastolic + (shape.notch - shape.diastolic) * scale;
    shape.dicroticRise *= scale;
    shape.systolic = c.systolic;
    shape.diastolic = c.diastolic;
  }
  const Synthetic::ArterialWaveform wave(shape);
  const double T = wave.Period();
  // Whole cycles and most of one more, so the record ends in a diastole.
  const double duration = std::max(20.0, 40 * T) + 0.8 * T;
  const std::vector<float> x = Synthetic::Sample(wave, c.rate, 0.0, duration, {c.noiseSd, 7});
  const PeakCycParams params = Params(c.minHeight, c.minPeriod, c.rate);

  const std::vector<PeakEvent> whole = Detect(x, params);
  const Matching m = Match(whole, TruePeaks(wave, 0.0, duration), c.rate, T);
  EXPECT_EQ(m.missed, 0);
  EXPECT_EQ(m.extra, 0);
  // Clean: the sampled top, refined by the parabola. Noisy: the highest sample may lie
  // anywhere on the top where the pressure is within a few noise deviations of the peak.
  const double timeTolerance = 1.0 / c.rate + TopWidth(wave, 4.5 * c.noiseSd);
  EXPECT_LT(m.worstTime, timeTolerance);
  const double pulse = shape.systolic - shape.diastolic;
  EXPECT_LT(m.worstValue, 0.03 * pulse + 4 * c.noiseSd);

  for (int64_t batch : {1, 7, 4096}) {
    const std::vector<PeakEvent> split = Detect(x, params, batch);
    ASSERT_EQ(split.size(), whole.size()) << "batch " << batch;
    for (size_t k = 0; k < whole.size(); ++k) {
      EXPECT_EQ(split[k].index, whole[k].index) << "batch " << batch << ", event " << k;
      EXPECT_EQ(split[k].fraction, whole[k].fraction) << "batch " << batch << ", event " << k;
      EXPECT_EQ(split[k].value, whole[k].value) << "batch " << batch << ", event " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    RatesNoiseAndPulse, ArterialBeats,
    ::testing::Values(
        ArterialCase{"Human40At125", 40, 125, 0, 0, 0, 20, 0},
        ArterialCase{"Human70At125", 70, 125, 0, 0, 0, 20, 0},
        ArterialCase{"Human70At250", 70, 250, 0, 0, 0, 20, 0},
        ArterialCase{"Human70At1k", 70, 1000, 0, 0, 0, 20, 0},
        ArterialCase{"Human120At500", 120, 500, 0, 0, 0, 20, 0},
        ArterialCase{"Human180At1k", 180, 1000, 0, 0, 0, 20, 0},
        ArterialCase{"Human200At125", 200, 125, 0, 0, 0, 20, 0},
        ArterialCase{"Human70At1kWithPeriod", 70, 1000, 0, 0, 0, 20, 0.25},
        ArterialCase{"Mouse300At1k", 300, 1000, 0, 0, 0, 20, 0},
        ArterialCase{"Mouse600At1k", 600, 1000, 0, 0, 0, 20, 0},
        ArterialCase{"Mouse600At2k", 600, 2000, 0, 0, 0, 20, 0},
        ArterialCase{"Mouse700At1k", 700, 1000, 0, 0, 0, 20, 0},
        ArterialCase{"Mouse700At2k", 700, 2000, 0, 0, 0, 20, 0.05},
        ArterialCase{"NoisyHuman70At125", 70, 125, 2, 0, 0, 20, 0},
        ArterialCase{"NoisyHuman70At1k", 70, 1000, 2, 0, 0, 20, 0},
        ArterialCase{"NoisyHuman150At2k", 150, 2000, 2, 0, 0, 20, 0},
        // White noise whose extremes span more than the minimum height makes tops of its
        // own; a minimum period of about three quarters of a cycle folds them into the beats.
        ArterialCase{"VeryNoisyHuman150At2kWithPeriod", 150, 2000, 3.5, 0, 0, 20, 0.3},
        ArterialCase{"VeryNoisyHuman70At1kWithPeriod", 70, 1000, 4, 0, 0, 20, 0.6},
        ArterialCase{"NoisyMouse600At1k", 600, 1000, 1.5, 0, 0, 20, 0},
        ArterialCase{"NoisyMouse700At2k", 700, 2000, 1.5, 0, 0, 20, 0},
        ArterialCase{"LowPulseHuman70At250", 70, 250, 0, 95, 80, 10, 0},
        ArterialCase{"LowPulseNoisyHuman90At1k", 90, 1000, 0.8, 92, 80, 8, 0},
        ArterialCase{"LowPulseMouse650At2k", 650, 2000, 0.3, 82, 70, 8, 0}),
    [](const ::testing::TestParamInfo<ArterialCase>& info) { return std::string(info.param.name); });

TEST(PeakCycDetector, SineGivesOnePeakPerPeriodWithSubSamplePosition) {
  // 5 sin(10 t) at 1 kHz over 26123 samples, minimum height 0.5.
  const double rate = 1000;
  std::vector<float> x(26123);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(5 * std::sin(10 * (i / rate)));
  const std::vector<PeakEvent> events = Detect(x, Params(0.5, 0, rate));
  ASSERT_EQ(events.size(), 42u);
  for (size_t k = 0; k < events.size(); ++k) {
    const double truth = (kPi / 20 + k * 2 * kPi / 10) * rate;  // in samples
    EXPECT_NEAR(events[k].index + events[k].fraction, truth, 0.02) << "peak " << k;
    EXPECT_NEAR(events[k].value, 5.0, 1e-3);
  }
}

TEST(PeakCycDetector, ParabolaFractionOfASampledTop) {
  // Three samples around a maximum: 1, 3, 2 puts the vertex a sixth of a sample late.
  const std::vector<float> x = {0, 1, 3, 2, 0, -5, 0};
  const std::vector<PeakEvent> events = Detect(x, Params(1, 0, 1));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].index, 2);
  EXPECT_NEAR(events[0].fraction, 1.0 / 6, 1e-12);
  EXPECT_EQ(events[0].value, 3.0f);
}

TEST(PeakCycDetector, HysteresisNeedsARiseAndAFallOfTheMinimumHeight) {
  struct Case {
    const char* name;
    std::vector<float> x;
    double minHeight;
    std::vector<int64_t> peaks;
  };
  const Case cases[] = {
      {"rise and fall of exactly h", {0, 5, 10, 5, 0}, 10, {2}},
      {"rise short of h", {0, 5, 9, 5, 0}, 10, {}},
      {"fall short of h, then a higher top", {0, 10, 2, 11, 0}, 10, {3}},
      {"small ripple between two peaks", {0, 10, 0, 4, 1, 12, 0}, 10, {1, 5}},
      {"start on a falling slope", {20, 15, 10, 5, 0, 10, 0}, 10, {5}},
      {"zero height: every strict maximum", {0, 1, 0, 2, 2, 0}, 0, {1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<PeakEvent> events = Detect(c.x, Params(c.minHeight, 0, 1));
    std::vector<int64_t> peaks;
    for (const PeakEvent& e : events) peaks.push_back(e.index);
    EXPECT_EQ(peaks, c.peaks) << c.name;
  }
}

TEST(PeakCycDetector, ClippedTopsGiveOneEventAtThePlateauCentre) {
  Synthetic::ArterialShape shape = Synthetic::HumanArtery();
  const Synthetic::ArterialWaveform wave(shape);
  const double rate = 500, duration = 30.5;
  std::vector<float> x = Synthetic::Sample(wave, rate, 0.0, duration, {0.5, 3});
  const float clip = static_cast<float>(shape.systolic - 10);
  for (float& v : x) v = std::min(v, clip);
  // The noise breaks a plateau's edges into short runs at the clip level; its core, the
  // longest run of each cycle, is the top.
  std::vector<double> centres;
  const int64_t n = static_cast<int64_t>(x.size());
  for (int k = 0;; ++k) {
    const int64_t from = std::llround(k * wave.Period() * rate);
    const int64_t to = std::min<int64_t>(n, std::llround((k + 1) * wave.Period() * rate));
    if (from >= n) break;
    int64_t bestStart = -1, bestLength = 0;
    for (int64_t i = from; i < to; ++i) {
      if (x[i] != clip) continue;
      int64_t j = i;
      while (j + 1 < to && x[j + 1] == clip) ++j;
      if (j - i + 1 > bestLength) bestStart = i, bestLength = j - i + 1;
      i = j;
    }
    if (bestLength > 0) centres.push_back(bestStart + (bestLength - 1) / 2.0);
  }
  const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate));
  ASSERT_EQ(events.size(), TruePeaks(wave, 0.0, duration).size());
  ASSERT_EQ(events.size(), centres.size());
  for (size_t k = 0; k < events.size(); ++k) {
    EXPECT_EQ(events[k].value, clip);
    EXPECT_DOUBLE_EQ(events[k].index + events[k].fraction, centres[k]) << "cycle " << k;
  }
}

TEST(PeakCycDetector, StartsFlatNoisyOrFallingWithoutFalseBeats) {
  const Synthetic::ArterialWaveform wave(Synthetic::HumanArtery());
  const double rate = 250, lead = 3.0, duration = 20.4;
  struct Case {
    const char* name;
    double level;    // of the lead-in
    double noiseSd;  // of the lead-in
  };
  const Case cases[] = {
      {"flat at the diastolic pressure", 80, 0},
      {"flat at zero (transducer off)", 0, 0},
      {"noisy at the diastolic pressure", 80, 2.5},
  };
  for (const Case& c : cases) {
    std::vector<float> x = Synthetic::Sample(wave, rate, 0.0, duration);
    std::vector<float> leadIn(static_cast<size_t>(lead * rate), static_cast<float>(c.level));
    if (c.noiseSd > 0) {
      const std::vector<float> noise = Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::HumanArtery()), rate, 0,
                                                          lead, {c.noiseSd, 11});
      const std::vector<float> clean = Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::HumanArtery()), rate, 0, lead);
      for (size_t i = 0; i < leadIn.size(); ++i) leadIn[i] += noise[i] - clean[i];
    }
    x.insert(x.begin(), leadIn.begin(), leadIn.end());
    std::vector<Beat> beats = TruePeaks(wave, 0.0, duration);
    for (Beat& b : beats) b.time += leadIn.size() / rate;
    const Matching m = Match(Detect(x, Params(20, 0, rate)), beats, rate, wave.Period());
    EXPECT_EQ(m.missed, 0) << c.name;
    EXPECT_EQ(m.extra, 0) << c.name;
  }
  // A record that starts just after a peak, on the falling slope: no event near sample 0.
  const double start = wave.Truth().systolic.time + 0.02;
  const std::vector<float> x = Synthetic::Sample(wave, rate, start, duration);
  const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate));
  const Matching m = Match(events, TruePeaks(wave, start, duration), rate, wave.Period());
  EXPECT_EQ(m.missed, 0);
  EXPECT_EQ(m.extra, 0);
}

TEST(PeakCycDetector, LastCycleAtTheEndOfARecord) {
  const Synthetic::ArterialWaveform wave(Synthetic::HumanArtery());
  const double rate = 1000, T = wave.Period(), top = wave.Truth().systolic.time;
  struct Case {
    const char* name;
    double endAfterTop;  // s after the last cycle's top
    bool lastReported;
  };
  const Case cases[] = {
      {"ends on the upstroke", -0.03, false},
      {"ends on the top", 0.0, false},
      {"ends early in the fall, short of half the height", 0.02, false},
      {"ends past half the height's fall", 0.12, true},
      {"ends in the diastole", 0.5, true},
  };
  for (const Case& c : cases) {
    const double duration = 10 * T + top + c.endAfterTop;
    const std::vector<float> x = Synthetic::Sample(wave, rate, 0.0, duration);
    const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate));
    const size_t complete = 10;  // the cycles before the last
    ASSERT_EQ(events.size(), complete + (c.lastReported ? 1 : 0)) << c.name;
    if (c.lastReported) {
      EXPECT_NEAR(events.back().index / rate, 10 * T + top, 0.002) << c.name;
    }
  }
}

TEST(PeakCycDetector, GapsAreBridgedAndATopInAGapIsNoPeak) {
  const Synthetic::ArterialWaveform wave(Synthetic::HumanArtery());
  const double rate = 500, T = wave.Period(), top = wave.Truth().systolic.time;
  std::vector<float> x = Synthetic::Sample(wave, rate, 0.0, 10.5 * T);
  auto blank = [&](double from, double to) {
    for (int64_t i = static_cast<int64_t>(from * rate); i < static_cast<int64_t>(to * rate); ++i) x[i] = kNaN;
  };
  blank(3 * T + 0.5, 3 * T + 0.7);              // in a diastole
  blank(6 * T + top - 0.02, 6 * T + top + 0.03);  // over a top
  blank(8 * T + top + 0.004, 8 * T + top + 0.3);  // just after a top, into the fall
  std::vector<Beat> beats = TruePeaks(wave, 0.0, 10.5 * T);
  beats.erase(beats.begin() + 8);
  beats.erase(beats.begin() + 6);
  for (int64_t batch : {0, 1, 7}) {
    const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate), batch);
    const Matching m = Match(events, beats, rate, T);
    EXPECT_EQ(m.missed, 0) << "batch " << batch;
    EXPECT_EQ(m.extra, 0) << "batch " << batch;
    for (const PeakEvent& e : events) EXPECT_FALSE(std::isnan(e.value));
  }
  // All gap: nothing.
  EXPECT_TRUE(Detect(std::vector<float>(1000, kNaN), Params(20, 0, rate)).empty());
}

TEST(PeakCycDetector, ATopBesideAShortGapIsStillThePeak) {
  // At 1 kHz a gap of up to 10 samples may touch a top: the peak is then known within the gap,
  // and dropping it would make its two cycles one. A longer one takes the peak away.
  const Synthetic::ArterialWaveform wave(Synthetic::HumanArtery());
  const double rate = 1000, T = wave.Period();
  const std::vector<float> clean = Synthetic::Sample(wave, rate, 0.0, 10.5 * T);
  const std::vector<PeakEvent> truth = Detect(clean, Params(20, 0, rate));
  ASSERT_EQ(truth.size(), 11u);
  struct Case {
    const char* name;
    int64_t gap;    // samples, beside the top of beat 4
    bool after;     // the gap follows the top (else it comes before it)
    bool kept;
  };
  const Case cases[] = {{"one sample after", 1, true, true},   {"ten samples after", 10, true, true},
                        {"ten samples before", 10, false, true}, {"eleven samples after", 11, true, false},
                        {"eleven samples before", 11, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x = clean;
    const int64_t top = truth[4].index;
    for (int64_t k = 1; k <= c.gap; ++k) x[static_cast<size_t>(c.after ? top + k : top - k)] = kNaN;
    for (int64_t batch : {0, 1, 7}) {
      const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate), batch);
      ASSERT_EQ(events.size(), c.kept ? 11u : 10u) << "batch " << batch;
      if (c.kept) {
        EXPECT_EQ(events[4].index, top);
        EXPECT_EQ(events[4].fraction, 0.0);  // no parabola through a gap
      }
    }
  }
  // Every hundredth sample a gap: every beat is found, each within a sample of its place.
  std::vector<float> x = clean;
  for (size_t i = 99; i < x.size(); i += 100) x[i] = kNaN;
  const std::vector<PeakEvent> events = Detect(x, Params(20, 0, rate));
  ASSERT_EQ(events.size(), truth.size());
  for (size_t k = 0; k < truth.size(); ++k) EXPECT_NEAR(events[k].index, truth[k].index, 1) << k;
}

// Two humps per cycle: Gaussian bumps at t1 and t2 within each period.
std::vector<float> DoubleHumped(double heartRate, double rate, double duration, double h1, double t1, double h2,
                                double t2, double width) {
  std::vector<float> x(static_cast<size_t>(duration * rate));
  const double T = 60 / heartRate;
  for (size_t i = 0; i < x.size(); ++i) {
    const double phase = std::fmod(i / rate, T);
    const double a = (phase - t1) / width, b = (phase - t2) / width;
    x[i] = static_cast<float>(80 + h1 * std::exp(-a * a) + h2 * std::exp(-b * b));
  }
  return x;
}

TEST(PeakCycDetector, DoubleHumpedCyclesCountOnceAtTheHigherHump) {
  struct Case {
    const char* name;
    double h1, t1, h2, t2;  // hump heights (mmHg) and times (s in the cycle)
    double minHeight, minPeriod;
    int hump;  // the hump the events must lie at: 1 or 2
  };
  const Case cases[] = {
      // The dip between the humps is less than the minimum height.
      {"shallow dip, late systolic peak higher", 38, 0.15, 42, 0.24, 20, 0, 2},
      {"shallow dip, first peak higher", 42, 0.15, 36, 0.24, 20, 0, 1},
      // A deep dip (a tall dicrotic wave): the minimum period holds it to one cycle.
      {"deep dip, second higher, minimum period", 38, 0.15, 42, 0.35, 20, 0.4, 2},
      {"deep dip, dicrotic wave, minimum period", 42, 0.15, 28, 0.40, 10, 0.4, 1},
  };
  const double rate = 1000, heartRate = 60, duration = 30;
  for (const Case& c : cases) {
    const std::vector<float> x = DoubleHumped(heartRate, rate, duration, c.h1, c.t1, c.h2, c.t2, 0.04);
    for (int64_t batch : {0, 1, 4096}) {
      const std::vector<PeakEvent> events = Detect(x, Params(c.minHeight, c.minPeriod, rate), batch);
      ASSERT_EQ(events.size(), 30u) << c.name << ", batch " << batch;
      for (size_t k = 0; k < events.size(); ++k) {
        const double expected = k * 60 / heartRate + (c.hump == 1 ? c.t1 : c.t2);
        EXPECT_NEAR((events[k].index + events[k].fraction) / rate, expected, 0.01) << c.name << ", cycle " << k;
      }
    }
  }
}

TEST(PeakCycDetector, MinimumPeriodMergesCloseTopsInAnyBatchSplit) {
  // Tops 4 samples apart with a full fall between; a minimum period of 5 samples merges
  // them into the higher, 6 samples apart they both stay.
  const std::vector<float> close = {0, 10, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0};
  for (int64_t batch : {0, 1, 2, 3}) {
    std::vector<int64_t> peaks;
    for (const PeakEvent& e : Detect(close, Params(5, 5, 1), batch)) peaks.push_back(e.index);
    EXPECT_EQ(peaks, (std::vector<int64_t>{5, 13})) << "batch " << batch;
    peaks.clear();
    for (const PeakEvent& e : Detect(close, Params(5, 9, 1), batch)) peaks.push_back(e.index);
    EXPECT_EQ(peaks, (std::vector<int64_t>{5})) << "batch " << batch;
  }
  // Equal tops: the earlier one stays.
  const std::vector<float> equal = {0, 10, 0, 10, 0, 0, 0};
  const std::vector<PeakEvent> events = Detect(equal, Params(5, 3, 1));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].index, 1);
}

TEST(PeakCycDetector, ALowerTopExactlyAMinimumPeriodAfterTheHeldPeakIsACycleOfItsOwn) {
  // A peak of 20 at sample 10, then a lower flat top of 15 whose middle lies exactly the
  // minimum period of 10 samples later, or a sample short of it: the top begins within the
  // period, so the held peak is still held when the top's peak comes.
  struct Case {
    const char* name;
    int64_t topStart, topEnd;
    std::vector<int64_t> peaks;
  };
  const Case cases[] = {
      {"a top from 18 to 22, its middle 10 samples after the peak", 18, 22, {10, 20}},
      {"a top from 17 to 21, its middle 9 samples after the peak", 17, 21, {10}},
  };
  for (const Case& c : cases) {
    std::vector<float> x(32, 0.0f);
    x[10] = 20.0f;
    for (int64_t i = c.topStart; i <= c.topEnd; ++i) x[static_cast<size_t>(i)] = 15.0f;
    for (int64_t batch : {0, 1, 2, 3, 7}) {
      std::vector<int64_t> peaks;
      for (const PeakEvent& e : Detect(x, Params(5, 10, 1), batch)) peaks.push_back(e.index);
      EXPECT_EQ(peaks, c.peaks) << c.name << ", batch " << batch;
    }
  }
}

TEST(PeakCycDetector, AMinimumPeriodBetweenWholeSamplesCountsUpToTheNextOne) {
  // Two equal tops `apart` samples apart are one cycle exactly when they are closer than the
  // minimum period, given in seconds as a user gives it.
  struct Case {
    int apart;
    double minPeriod, rate;  // s, Hz
    size_t events;
  };
  const Case cases[] = {
      {2, 2.5, 1, 1},   {2, 2.0, 1, 2},     {2, 1.5, 1, 2},     {3, 2.5, 1, 2},
      {3, 3.0, 1, 2},   {3, 3.001, 1, 1},   {4, 3.5, 1, 2},     {4, 4.5, 1, 1},
      // Whole periods whose seconds over the interval are not exact: 0.035 s at 200 Hz is
      // 7.000000000000001 samples, 0.025 s at 360 Hz 8.999999999999998.
      {7, 0.035, 200, 2}, {6, 0.035, 200, 1}, {7, 0.0375, 200, 1}, {9, 0.025, 360, 2}, {8, 0.025, 360, 1},
  };
  for (const Case& c : cases) {
    std::vector<float> x(static_cast<size_t>(c.apart) + 8, 0.0f);
    x[2] = x[2 + static_cast<size_t>(c.apart)] = 10.0f;
    for (int64_t batch : {0, 1}) {
      const std::vector<PeakEvent> events = Detect(x, Params(5, c.minPeriod, c.rate), batch);
      EXPECT_EQ(events.size(), c.events) << c.apart << " samples apart, minimum period " << c.minPeriod << " s at "
                                         << c.rate << " Hz, batch " << batch;
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events[0].index, 2);
    }
  }
}

TEST(PeakCycDetector, OutOfRangeParametersAreHarmless) {
  const std::vector<float> x = {0, 10, 0, 10, 0};
  struct Case {
    const char* name;
    PeakCycParams params;
    size_t events;
  };
  const Case cases[] = {
      {"height beyond the float range: no peak", {1e300, 0, 1}, 0},
      {"negative height counts as 0", {-5, 0, 1}, 2},
      {"NaN height counts as 0", {std::nan(""), 0, 1}, 2},
      {"NaN period: none", {5, std::nan(""), 1}, 2},
      {"period without an interval: none", {5, 10, 0}, 2},
      {"period beyond any record: one cycle", {5, 1e300, 1e-300}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(x, c.params).size(), c.events) << c.name;
}

// Fed one sample at a time, the detector takes every step sample by sample; fed a record at
// once, it passes the steady stretches a block of samples at a time. Both must give the same
// events, bit for bit, over signals that try the blocks' edges: random walks on a coarse grid
// (equal samples, flat tops and troughs, +0 and -0), steps of exactly the minimum height,
// jumps and gaps of every length.
TEST(PeakCycDetector, BlocksOfSteadySamplesGiveTheEventsOfTheSampleBySampleSteps) {
  std::mt19937 random(11);
  for (int signal = 0; signal < 400; ++signal) {
    const float minHeight = static_cast<float>(random() % 4);
    const double minPeriod = random() % 3 == 0 ? 0.0 : static_cast<double>(random() % 12);
    std::vector<float> x;
    float level = 0;
    while (x.size() < 3000) {
      const unsigned kind = random() % 16;
      const size_t length = 1 + random() % 40;
      for (size_t k = 0; k < length; ++k) {
        if (kind == 0) {
          x.push_back(kNaN);
          continue;
        }
        if (kind == 1) level = random() % 2 ? minHeight : -minHeight;     // a step of the height
        else if (kind == 2) level = random() % 2 ? 0.0f : -0.0f;            // zeros of both signs
        else if (kind == 3) level += static_cast<float>(random() % 9) - 4;  // jumps
        else if (kind > 4) level += 0.5f * (static_cast<float>(random() % 5) - 2);  // kind 4: flat
        x.push_back(level);
      }
    }
    const PeakCycParams params = Params(minHeight, minPeriod, 1);
    const std::vector<PeakEvent> stepped = Detect(x, params, 1);
    for (int64_t batch : {0, 5, 1023}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + ", batch " + std::to_string(batch));
      const std::vector<PeakEvent> blocks = Detect(x, params, batch);
      ASSERT_EQ(blocks.size(), stepped.size());
      for (size_t k = 0; k < blocks.size(); ++k) {
        EXPECT_EQ(blocks[k].index, stepped[k].index) << "event " << k;
        EXPECT_EQ(blocks[k].fraction, stepped[k].fraction) << "event " << k;
        EXPECT_EQ(std::signbit(blocks[k].value), std::signbit(stepped[k].value)) << "event " << k;
        EXPECT_EQ(blocks[k].value, stepped[k].value) << "event " << k;
      }
    }
  }
}

TEST(PeakCycDetector, ResetStartsTheRecordAgain) {
  const Synthetic::ArterialWaveform wave(Synthetic::HumanArtery());
  const std::vector<float> x = Synthetic::Sample(wave, 250, 0.0, 12.3, {1, 5});
  PeakCycDetector detector(Params(20, 0.3, 250));
  std::vector<PeakEvent> first, second;
  detector.Feed(x.data(), 1000, first);  // stopped part way, in a cycle
  detector.Reset();
  EXPECT_EQ(detector.Consumed(), 0);
  EXPECT_EQ(detector.SettledBefore(), 0);
  first.clear();
  detector.Feed(x.data(), static_cast<int64_t>(x.size()), first);
  detector.Finish(first);
  detector.Reset();
  for (size_t at = 0; at < x.size(); at += 333)
    detector.Feed(x.data() + at, std::min<int64_t>(333, x.size() - at), second);
  detector.Finish(second);
  ASSERT_EQ(first.size(), second.size());
  for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].index, second[k].index);
}

}  // namespace
}  // namespace ZefStandIn::Detect
