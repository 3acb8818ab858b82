// Cycles of noisy signals stored in coarse steps, as the 8-bit archives of intensive care keep
// them: the smooth beat of the sample recording and a beat whose diastole is flat, with
// noise of 0.3 mmHg, in steps of 1 and 0.5 mmHg, cut into the one-cycle groups the average
// function makes of consecutive peaks. The rounded noise makes the diastolic tail alternate
// between two steps; an arterial cycle must still end where the next upstroke begins, at the
// next cycle's foot, so that its mean is that of its samples from its foot to the next foot.
// A ventricular cycle's mean runs over one cycle's duration from its end-diastolic point.
#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/WfdbWriter.h"

namespace {

using Vasora::AveragedCycle;
using Vasora::CycleRecord;

constexpr double kRate = 1000.0;    // Hz
constexpr double kSeconds = 30.0;   // of each signal
constexpr double kNoiseSd = 0.3;    // mmHg
constexpr double kHeartRate = 75.0;  // beats per minute, as the sample recording's
// Each cycle's mean lies this close to its samples' mean, mmHg.
constexpr double kMeanTolerance = 0.05;

// A signal in steps of `step` mmHg, as an 8-bit record stores it, with the time of its first
// beat's peak.
struct NoisySignal {
  std::vector<float> samples;
  double firstPeak;  // s
};

NoisySignal Stored(const Synthetic::Waveform& waveform, double firstPeak, double step, std::uint64_t seed) {
  const Synthetic::WfdbChannel channel{"BP", Synthetic::Sample(waveform, kRate, 0.0, kSeconds), {kNoiseSd, seed}};
  // The format's 8 bits hold 127 steps either side of the baseline: 63 mmHg at 0.5 mmHg
  // steps, put at 60 mmHg, around the pressures of both kinds of signal.
  const Synthetic::WfdbStorage storage{80, static_cast<int>(std::lround(-60 / step))};
  return {Synthetic::StoredSamples(channel, 1.0 / step, storage), firstPeak};
}

// Where the host's detector puts each beat's peak: the middle of the longest run of samples at
// the highest value near the beat's top (the first of equally long runs).
std::vector<std::int32_t> Peaks(const NoisySignal& signal, double period) {
  const std::int32_t halfWindow = static_cast<std::int32_t>(0.1 * kRate), n = static_cast<std::int32_t>(signal.samples.size());
  std::vector<std::int32_t> peaks;
  for (double top = signal.firstPeak; (top + 0.1) * kRate < n; top += period) {
    const std::int32_t first = std::max<std::int32_t>(0, static_cast<std::int32_t>(top * kRate) - halfWindow);
    const std::int32_t last = static_cast<std::int32_t>(top * kRate) + halfWindow;
    float highest = signal.samples[first];
    for (std::int32_t i = first; i <= last; ++i) highest = std::max(highest, signal.samples[i]);
    std::int32_t best = first, bestLength = 0;
    for (std::int32_t i = first; i <= last;) {
      if (signal.samples[i] != highest) {
        ++i;
        continue;
      }
      std::int32_t end = i;
      while (end + 1 <= last && signal.samples[end + 1] == highest) ++end;
      if (end - i + 1 > bestLength) {
        bestLength = end - i + 1;
        best = i + (end - i) / 2;
      }
      i = end + 1;
    }
    peaks.push_back(best);
  }
  return peaks;
}

// The group of one cycle that the average function makes of cycle k: the samples from the
// previous peak up to, not including, the next one, aligned on its own (the measurements take
// a ventricular cycle's alignment after its peak only as the end of the upstroke search).
AveragedCycle GroupOf(const std::vector<float>& samples, const std::vector<std::int32_t>& peaks, size_t k) {
  Vasora::AlignmentEvent before{}, cycle{};
  before.sample = before.rangeStart = peaks[k - 1];
  before.rangeEnd = peaks[k];
  cycle.sample = cycle.rangeStart = peaks[k];
  cycle.rangeEnd = peaks[k + 1];
  AveragedCycle group;
  group.samples.assign(samples.begin() + peaks[k - 1], samples.begin() + peaks[k + 1]);
  group.referenceIndex = peaks[k] - peaks[k - 1];
  group.meanPeriod = static_cast<float>((peaks[k + 1] - peaks[k]) / kRate);
  group.events = {before, cycle};
  group.used = {false, true};
  group.firstCycle = static_cast<std::int32_t>(k);
  return group;
}

// A measured point's time in samples from the start of the signal.
double AbsoluteTime(const CycleRecord& r, const Vasora::CyclePoint& p) {
  return r.referenceSample + p.index + double{p.fraction};
}

// The sample a cycle starts at from its point's time: the nearest, the later of two.
size_t FirstSample(double time) { return static_cast<size_t>(std::floor(time + 0.5)); }

struct NoisyBeat {
  const char* name;
  std::shared_ptr<const Synthetic::Waveform> waveform;
  double peak;  // s after the onset
};

std::vector<NoisyBeat> ArterialBeats() {
  Synthetic::ArterialShape smooth = Synthetic::HumanArtery();
  smooth.heartRate = kHeartRate;
  Synthetic::FlatDiastoleShape flat;
  flat.heartRate = kHeartRate;
  auto artery = std::make_shared<const Synthetic::ArterialWaveform>(smooth);
  auto flatBeat = std::make_shared<const Synthetic::FlatDiastoleWaveform>(flat);
  return {{"the smooth beat", artery, artery->Truth().systolic.time},
          {"the beat with a flat diastole", flatBeat, flatBeat->Systolic().time}};
}

TEST(NoisyQuantisedCycles, EveryArterialCycleEndsAtTheNextFootWithTheMeanOfItsSamples) {
  Vasora::AnalysisParams params;
  params.isArterial = 1;
  for (const NoisyBeat& beat : ArterialBeats()) {
    for (double step : {1.0, 0.5}) {
      for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::string(beat.name) + " in steps of " + std::to_string(step) + " mmHg, seed " +
                     std::to_string(seed));
        const NoisySignal signal = Stored(*beat.waveform, beat.peak, step, seed);
        const std::vector<std::int32_t> peaks = Peaks(signal, beat.waveform->Period());
        ASSERT_GT(peaks.size(), 30u);
        std::vector<CycleRecord> cycles;
        for (size_t k = 1; k + 1 < peaks.size(); ++k)
          cycles.push_back(Vasora::MeasureCycle(params, 1.0 / kRate, GroupOf(signal.samples, peaks, k), nullptr));
        for (size_t k = 0; k + 1 < cycles.size(); ++k) {
          SCOPED_TRACE("cycle " + std::to_string(k + 1));
          const double foot = AbsoluteTime(cycles[k], cycles[k].diastolic);
          const double nextFoot = AbsoluteTime(cycles[k + 1], cycles[k + 1].diastolic);
          EXPECT_EQ(AbsoluteTime(cycles[k], cycles[k].nextFoot), nextFoot);
          const auto first = signal.samples.begin() + static_cast<std::ptrdiff_t>(FirstSample(foot));
          const auto end = signal.samples.begin() + static_cast<std::ptrdiff_t>(FirstSample(nextFoot));
          ASSERT_LT(first, end);
          const double mean = std::accumulate(first, end, 0.0) / static_cast<double>(end - first);
          EXPECT_NEAR(cycles[k].meanPressure, mean, kMeanTolerance);
        }
      }
    }
  }
}

TEST(NoisyQuantisedCycles, EveryVentricularCycleHasTheMeanOfAWholeCycle) {
  Synthetic::VentricularShape shape = Synthetic::HumanVentricle();
  shape.heartRate = kHeartRate;
  const Synthetic::VentricularWaveform ventricle(shape);
  for (double step : {1.0, 0.5}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("steps of " + std::to_string(step) + " mmHg, seed " + std::to_string(seed));
      const NoisySignal signal = Stored(ventricle, ventricle.Truth().peak.time, step, seed);
      const std::vector<std::int32_t> peaks = Peaks(signal, ventricle.Period());
      ASSERT_GT(peaks.size(), 30u);
      double sum = 0.0;
      for (size_t k = 1; k + 1 < peaks.size(); ++k) {
        SCOPED_TRACE("cycle " + std::to_string(k));
        const CycleRecord r =
            Vasora::MeasureCycle(Vasora::AnalysisParams{}, 1.0 / kRate, GroupOf(signal.samples, peaks, k), nullptr);
        // The samples from the end-diastolic point on, as many as the cycle lasts.
        const auto first = signal.samples.begin() + static_cast<std::ptrdiff_t>(FirstSample(AbsoluteTime(r, r.edp)));
        const auto end = first + std::lround(r.cycleDuration * kRate);
        EXPECT_NEAR(r.meanPressure, std::accumulate(first, end, 0.0) / static_cast<double>(end - first), 1e-4);
        sum += r.meanPressure;
      }
      // Whole cycles: the means lie around the waveform's, with the noise's and the
      // rounding's share of one period and the peaks' jitter.
      EXPECT_NEAR(sum / static_cast<double>(peaks.size() - 2), ventricle.Mean(0.0, ventricle.Period()), 0.02);
    }
  }
}

}  // namespace
