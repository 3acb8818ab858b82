// Cycles built sample by sample so that each answer is known by construction: which of two
// equal peaks, feet or slopes wins, where a flat run's point lies, extremes between samples
// and beside a spike, a notch high on the fall, the means and integrals of a tent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"

namespace {

using Vasora::AnalysisParams;
using Vasora::AveragedCycle;
using Vasora::CycleRecord;

constexpr double kDt = 0.001;

// One used cycle aligned at buffer index P, as the average function hands it over.
AveragedCycle Cycle(std::vector<float> samples, std::int32_t P) {
  AveragedCycle group;
  group.samples = std::move(samples);
  group.referenceIndex = P;
  group.meanPeriod = 0.5f;
  Vasora::AlignmentEvent before{}, cycle{};
  before.sample = 500;
  cycle.sample = 1000;
  cycle.rangeStart = 1000 - P;
  cycle.rangeEnd = cycle.rangeStart + static_cast<std::int32_t>(group.samples.size());
  group.events = {before, cycle};
  group.used = {false, true};
  return group;
}

CycleRecord MeasureArterial(const std::vector<float>& v, std::int32_t P, double dicroticNotch = 0.05) {
  AnalysisParams params;
  params.isArterial = 1;
  params.dicroticNotch = dicroticNotch;
  return Vasora::MeasureCycle(params, kDt, Cycle(v, P), nullptr);
}

double Time(const Vasora::CyclePoint& p) { return p.index + double{p.fraction}; }

// A tent: 0 at buffer 0, up by 10 a sample to 100 at 10 (P), down by 10 to 0 at 20, then 10.
std::vector<float> Tent() {
  std::vector<float> v(25, 10.0f);
  for (int i = 0; i <= 10; ++i) v[i] = 10.0f * i;
  for (int i = 11; i <= 20; ++i) v[i] = 100.0f - 10.0f * (i - 10);
  return v;
}

TEST(ConstructedCycles, ATentHasItsMeanAndIntegralOverTheSamplesBeforeTheNextFootAndItsFirstSteepestSlopes) {
  const CycleRecord r = MeasureArterial(Tent(), 10);
  EXPECT_EQ(Time(r.diastolic), -10.0);
  EXPECT_EQ(Time(r.peak), 0.0);
  EXPECT_EQ(Time(r.nextFoot), 10.0);
  // Samples 0 ... 19: (0 + 10 + ... + 100 + 90 + ... + 10) / 20.
  EXPECT_FLOAT_EQ(r.meanPressure, 50.0f);
  EXPECT_FLOAT_EQ(r.timeToPeak, 0.010f);
  // Every centred difference of the rise is +20 and of the fall -20: the first of each wins.
  EXPECT_EQ(r.maxDpdt.index, 1 - 10);
  EXPECT_FLOAT_EQ(r.maxDpdt.value, 20.0f / (2 * kDt));
  EXPECT_EQ(r.minDpdt.index, 11 - 10);
  EXPECT_FLOAT_EQ(r.minDpdt.value, -20.0f / (2 * kDt));
  // The pressure-time index integrates from the foot up to, not including, the steepest fall:
  // dt x (0 + 10 + ... + 100).
  EXPECT_FLOAT_EQ(r.pressureTimeIndex, static_cast<float>(550 * kDt));
  EXPECT_FLOAT_EQ(r.contractilityIndex, 10000.0f / 10.0f);
  EXPECT_EQ(r.notchFound, 0);
}

TEST(ConstructedCycles, OfTwoEqualRisesBeforeTheReferenceTheOneNearestItIsTheUpstroke) {
  // Two upstrokes of 100: 10 to 110 (buffer 2 to 5) and 0 to 100 (8 to 11); P = 12.
  const std::vector<float> v = {60, 40, 10, 50, 90, 110, 70, 30, 0, 40, 80, 100, 90,
                                70, 50, 30, 20, 10, 5,  0};
  const CycleRecord r = MeasureArterial(v, 12);
  EXPECT_EQ(r.diastolic.index, 8 - 12);
  EXPECT_EQ(r.peak.index, 11 - 12);
  EXPECT_NEAR(r.peak.value - r.diastolic.value, 100.0f, 1.0f);
}

TEST(ConstructedCycles, AFlatFootLiesAtTheEndOfItsRunNearestTheReferenceAtTheRunsValue) {
  // The foot is a run of three samples of 20 (buffer 2 to 4); P = 10, after the peak at 9.
  const std::vector<float> v = {60, 40, 20, 20, 20, 40, 60, 80, 95, 100, 90, 75, 60, 45, 30, 20, 10, 5, 2, 0};
  const CycleRecord r = MeasureArterial(v, 10);
  // The parabola through samples 3, 4 and 5 (20, 20, 40) has its vertex at 3.5, within the
  // run; its value there, 17.5, would lie below every sample: the foot has the run's 20.
  EXPECT_EQ(Time(r.diastolic), 3.5 - 10);
  EXPECT_EQ(r.diastolic.value, 20.0f);
}

TEST(ConstructedCycles, ExtremesBetweenSamplesGiveTheTimeToPeakBetweenTheirVertices) {
  // Parabolas sampled around the foot (vertex 10 at buffer 2.25) and the peak (vertex 100 at
  // 9.75); every sample is exact in single precision. P = 10.
  auto foot = [](double x) { return static_cast<float>(10 + 4 * (x - 2.25) * (x - 2.25)); };
  auto peak = [](double x) { return static_cast<float>(100 - 4 * (x - 9.75) * (x - 9.75)); };
  std::vector<float> v = {30, foot(1), foot(2), foot(3), 30, 50, 70, 85, 92, peak(9), peak(10), peak(11)};
  for (float x = 80; x >= 0; x -= 10) v.push_back(x);
  v.push_back(10);
  const CycleRecord r = MeasureArterial(v, 10);
  EXPECT_DOUBLE_EQ(Time(r.diastolic), 2.25 - 10);
  EXPECT_DOUBLE_EQ(Time(r.peak), 9.75 - 10);
  EXPECT_FLOAT_EQ(r.diastolic.value, 10.0f);
  EXPECT_FLOAT_EQ(r.peak.value, 100.0f);
  EXPECT_FLOAT_EQ(r.timeToPeak, static_cast<float>(7.5 * kDt));
}

// The samples of the pieces one after the other.
std::vector<float> Joined(std::initializer_list<std::vector<float>> pieces) {
  std::vector<float> v;
  for (const std::vector<float>& piece : pieces) v.insert(v.end(), piece.begin(), piece.end());
  return v;
}

// count samples from `from` on, by step.
std::vector<float> Line(float from, float step, int count) {
  std::vector<float> v;
  for (int k = 0; k < count; ++k) v.push_back(from + step * static_cast<float>(k));
  return v;
}

// The offset of the vertex of the parabola through samples b - 1, b and b + 1 from b, where b
// is an extremum with a curvature; else 0.
double VertexOffset(const std::vector<float>& v, size_t b) {
  const double y0 = v[b - 1], y1 = v[b], y2 = v[b + 1], curvature = y0 - 2 * y1 + y2;
  return (y1 - y0) * (y1 - y2) >= 0 && curvature != 0 ? (y0 - y2) / (2 * curvature) : 0.0;
}

// The smaller of the two steps from sample b to its neighbours.
float SmallerStep(const std::vector<float>& v, size_t b) {
  return std::min(std::fabs(v[b] - v[b - 1]), std::fabs(v[b] - v[b + 1]));
}

// A smooth foot and peak: parabolas of curvature 8 per sample squared whose vertices (10 and
// 100) lie `apart` of a sample after the foot's sample (buffer 2) and before the peak's (10, P).
std::vector<float> SmoothExtremes(double apart) {
  auto foot = [apart](double x) { return static_cast<float>(10 + 4 * (x - 2 - apart) * (x - 2 - apart)); };
  auto peak = [apart](double x) { return static_cast<float>(100 - 4 * (x - 10 + apart) * (x - 10 + apart)); };
  return Joined({{30, foot(1), foot(2), foot(3), 30, 50, 70, 85, 92, peak(9), peak(10), peak(11)},
                 Line(80, -10, 8), Line(12, 20, 5)});
}

// A decaying diastole from 120 whose last sample before the reference P (the next one) is 95.6:
// the host's peak on a one-sample spike there.
std::vector<float> SpikeAfterDiastole(float spike) {
  return Joined({{120, 112, 104, 99, 97, 96.4f, 95.9f, 95.6f, spike}, Line(95.4f, -0.2f, 8), {100, 110, 118}});
}

// A diastole falling by `fall` at its last sample into a sharp corner at 80, sampled at 50 Hz,
// then an upstroke by `rise` a sample (a divisor of 36) to 116, the peak of 120 (P) between two
// samples of 116 and a fall back to the next upstroke.
std::vector<float> CornerAt50Hz(float fall, float rise, size_t& P) {
  std::vector<float> v = Joined({{120, 110, 100, 93, 88, 84.5f, 82.3f, 81.0f, 80 + fall, 80}});
  for (float x = 80 + rise; x <= 116; x += rise) v.push_back(x);
  v.push_back(120);
  P = v.size() - 1;
  return Joined({v, Line(116, -4, 8), Line(90, 10, 3)});
}

struct RefinedExtremeCase {
  std::string name;
  std::vector<float> v;
  size_t P;
  size_t foot, peak;          // the buffer indices of the two extremes' samples
  float diastolic, systolic;  // the values they must have
};

std::vector<RefinedExtremeCase> RefinedExtremeCases() {
  size_t sharpP = 0, sharperP = 0;
  std::vector<float> sharp = CornerAt50Hz(0.3f, 3, sharpP), sharper = CornerAt50Hz(0.3f, 9, sharperP);
  const float sharpVertex = static_cast<float>(80 - 2.7 * 2.7 / (8 * 3.3));
  return {
      // The parabola through 95.9, 95.6 and the spike has its vertex half a sample before the
      // sample of 95.6, an eighth of the spike below it.
      {"a spike of 1000 beside the foot", SpikeAfterDiastole(1000), 8, 7, 8, 95.6f, 1000},
      {"a spike of 1e6 beside the foot", SpikeAfterDiastole(1e6f), 8, 7, 8, 95.6f, 1e6f},
      // A one-sample drop to 0 after the peak: the vertex 15 above it.
      {"a drop to 0 beside the peak",
       Joined({{120, 110, 100, 92, 86, 82, 80, 80.5f, 90, 105, 116, 119.5f, 120, 0}, Line(117, -5, 8),
               {80, 90, 105, 118}}),
       12, 6, 12, static_cast<float>(80 - 1.5 * 1.5 / (8 * 2.5)), 120},
      // Into the corner by 0.3, out of it by 3: the vertex 0.41 of a sample before the corner,
      // 0.28 below it and within the step of 0.3, is kept; out of it by 9 the vertex would
      // lie 1.02 below.
      {"a sharp corner at 50 Hz", sharp, sharpP, 9, sharpP, sharpVertex, 120},
      {"a sharper corner at 50 Hz", sharper, sharperP, 9, sharperP, 80, 120},
      {"smooth extremes 0.1 of a sample from their samples", SmoothExtremes(0.1), 10, 2, 10, 10, 100},
      {"smooth extremes 0.3 of a sample from their samples", SmoothExtremes(0.3), 10, 2, 10, 10, 100},
      {"smooth extremes 0.4 of a sample from their samples", SmoothExtremes(0.4), 10, 2, 10, 10, 100},
      // Beyond sqrt(2) - 1 of a sample the vertex lies further from the sample than the nearer
      // neighbour: the sample's own value.
      {"smooth extremes 0.45 of a sample from their samples", SmoothExtremes(0.45), 10, 2, 10,
       static_cast<float>(10 + 4 * 0.45 * 0.45), static_cast<float>(100 - 4 * 0.45 * 0.45)},
  };
}

TEST(ConstructedCycles, ARefinedExtremeLiesNoFurtherFromItsSampleThanTheSmallerStepToItsNeighbours) {
  for (const RefinedExtremeCase& c : RefinedExtremeCases()) {
    SCOPED_TRACE(c.name);
    const CycleRecord r = MeasureArterial(c.v, static_cast<std::int32_t>(c.P));
    const double P = static_cast<double>(c.P);
    // The refined positions are the parabolas' vertices.
    EXPECT_NEAR(Time(r.diastolic), static_cast<double>(c.foot) + VertexOffset(c.v, c.foot) - P, 1e-6);
    EXPECT_NEAR(Time(r.peak), static_cast<double>(c.peak) + VertexOffset(c.v, c.peak) - P, 1e-6);
    EXPECT_NEAR(r.diastolic.value, c.diastolic, 1e-4 * std::max(1.0f, std::fabs(c.diastolic)));
    EXPECT_NEAR(r.peak.value, c.systolic, 1e-4 * std::max(1.0f, std::fabs(c.systolic)));
    // Against the samples: moved from its sample by no more than the smaller step, and so
    // beyond the cycle's lowest and highest samples by no more than that.
    EXPECT_LE(std::fabs(r.diastolic.value - c.v[c.foot]), SmallerStep(c.v, c.foot));
    EXPECT_LE(std::fabs(r.peak.value - c.v[c.peak]), SmallerStep(c.v, c.peak));
    EXPECT_GE(r.diastolic.value, *std::min_element(c.v.begin(), c.v.end()) - SmallerStep(c.v, c.foot));
    EXPECT_LE(r.peak.value, *std::max_element(c.v.begin(), c.v.end()) + SmallerStep(c.v, c.peak));
  }
}

struct CycleEndCase {
  const char* name;
  std::vector<float> v;  // up by 10 a sample to the peak of 100 at buffer 10 (P), from its foot at 0
  size_t end;            // the buffer index of the sample the cycle ends at
};

// A fall from the peak by 10 a sample to 40, then the tail.
std::vector<float> AfterThePeak(std::vector<float> tail) { return Joined({Line(0, 10, 11), Line(90, -10, 6), tail}); }

const CycleEndCase kCycleEnds[] = {
    // A tail whose lowest value comes twice: the next upstroke begins at the later one.
    {"the later of two equal lowest samples", AfterThePeak({35, 31, 30, 31, 33, 32, 33, 31, 30, 31, 35, 50, 70, 90}), 25},
    {"a gap before the later lowest sample",
     AfterThePeak({35, 31, 30, 31, std::nanf(""), 32, 33, 31, 30, 31, 35, 50, 70, 90}), 25},
    // An average of cycles of unequal lengths ends at the shortest one's next peak, where the
    // others' upstrokes have barely begun: the dicrotic wave (60 up to 75) rises more than the
    // rise into the end (30 up to 35), and the cycle ends at its lowest sample.
    {"a dicrotic wave that rises more than the end", Joined({Line(0, 10, 11), {90, 80, 70, 60, 68, 75}, Line(70, -5, 9), {32, 35}}),
     25},
    // The samples end before the next upstroke: the cycle ends at the lowest, the last one.
    {"no rise into the last sample", Joined({Line(0, 10, 11), Line(90, -10, 8)}), 18},
    // The next upstroke begins two samples before the next peak, so the rise into the end is
    // its last sample alone, and the lowest value came once before, after the notch: the
    // cycle still ends at the later one.
    {"the next upstroke two samples before the next peak", AfterThePeak({35, 31, 30, 31, 33, 32, 33, 31, 30, 50}), 25},
};

TEST(ConstructedCycles, AnArterialCycleEndsWhereTheNextUpstrokeBegins) {
  for (const CycleEndCase& c : kCycleEnds) {
    SCOPED_TRACE(c.name);
    const CycleRecord r = MeasureArterial(c.v, 10);
    const double offset = c.end + 1 < c.v.size() ? VertexOffset(c.v, c.end) : 0.0;
    EXPECT_NEAR(Time(r.nextFoot), static_cast<double>(c.end) + offset - 10, 1e-6);
    // The mean of the samples from the foot (buffer 0) up to the one the end starts at.
    const size_t end = static_cast<size_t>(std::floor(Time(r.nextFoot) + 10 + 0.5));
    double sum = 0.0;
    int count = 0;
    for (size_t b = 0; b < end; ++b) {
      if (std::isnan(c.v[b])) continue;
      sum += c.v[b];
      ++count;
    }
    EXPECT_FLOAT_EQ(r.meanPressure, static_cast<float>(sum / count));
  }
}

TEST(ConstructedCycles, AVentricularMinimumPressureThatIsARunOfEqualSamplesLiesWhereTheRunBegins) {
  // Up by 10 a sample to 100 at buffer 10 (P), down by 10 to 10, then a run of 5 from buffer
  // 20 and the next upstroke: the pressure first reaches its minimum at the run's first sample,
  // refined half a sample on towards the second.
  for (int run : {3, 4, 10}) {
    SCOPED_TRACE(std::to_string(run) + " samples at the minimum");
    const std::vector<float> v = Joined({Line(0, 10, 11), Line(90, -10, 9), std::vector<float>(run, 5.0f), {20, 40, 60}});
    const size_t runStart = 20;
    AnalysisParams params;
    const CycleRecord r = Vasora::MeasureCycle(params, kDt, Cycle(v, 10), nullptr);
    EXPECT_EQ(r.minAfterRef.value, 5.0f);
    EXPECT_EQ(Time(r.minAfterRef), runStart + 0.5 - 10);
  }
}

TEST(ConstructedCycles, AFlatNextFootFollowedByAGapEndsTheCycleAtTheFirstSampleOfItsRun) {
  // Up by 10 a sample to 100 at buffer 10 (P), down to 25 and into a run of 20 that a gap
  // follows at once, then the next upstroke: where the next upstroke began is not seen, and
  // the run shows no rise, so the cycle ends where the run starts, between its first two
  // samples, with the run's value.
  for (int run : {2, 3, 10}) {
    SCOPED_TRACE(std::to_string(run) + " samples at the next foot");
    const std::vector<float> v = Joined({Line(0, 10, 11), Line(90, -10, 7), {25}, std::vector<float>(run, 20.0f),
                                         std::vector<float>(3, std::nanf("")), {40, 60, 80}});
    const size_t runStart = 19;
    const CycleRecord r = MeasureArterial(v, 10);
    EXPECT_EQ(Time(r.nextFoot), runStart + 0.5 - 10);
    EXPECT_EQ(r.nextFoot.value, 20.0f);
    // The mean of the samples from the foot (buffer 0) up to the run's first one.
    double sum = 0.0;
    for (size_t b = 0; b <= runStart; ++b) sum += v[b];
    EXPECT_FLOAT_EQ(r.meanPressure, static_cast<float>(sum / (runStart + 1)));
  }
}

TEST(ConstructedCycles, ANotchAtSeventyEightPercentOfThePulseIsFoundOnceTheFallPassesAFifth) {
  // Peak 100 at buffer 10 (P), next foot 0: the search starts at the first sample at or below
  // 80, the dip to 78, and its rebound of 6 exceeds 5 % of the pulse.
  std::vector<float> v(40, 10.0f);
  for (int i = 0; i <= 10; ++i) v[i] = 10.0f * i;
  const float fall[] = {90, 78, 84, 80, 70, 60, 50, 40, 30, 20, 10, 5, 0};
  for (int i = 0; i < 13; ++i) v[11 + i] = fall[i];
  const CycleRecord r = MeasureArterial(v, 10);
  ASSERT_EQ(r.notchFound, 1);
  EXPECT_EQ(r.notch.index, 12 - 10);
  EXPECT_EQ(r.notch.value, 78.0f);
  // A dip one sample earlier, before the fall has reached 80, is not searched.
  v[11] = 82;
  v[12] = 88;
  v[13] = 79;
  const CycleRecord early = MeasureArterial(v, 10);
  EXPECT_NE(early.notch.index, 11 - 10);
}

TEST(ConstructedCycles, OfTwoEqualReboundsTheEarlierDipIsTheNotch) {
  // Peak 100 at buffer 10 (P), next foot 0: dips to 78 and to 72 both rebound by 6.
  std::vector<float> v(40, 10.0f);
  for (int i = 0; i <= 10; ++i) v[i] = 10.0f * i;
  const float fall[] = {90, 78, 84, 80, 72, 78, 70, 60, 50, 40, 30, 20, 10, 5, 0};
  for (int i = 0; i < 15; ++i) v[11 + i] = fall[i];
  const CycleRecord r = MeasureArterial(v, 10);
  ASSERT_EQ(r.notchFound, 1);
  EXPECT_EQ(r.notch.index, 12 - 10);
  EXPECT_EQ(r.notch.value, 78.0f);
}

TEST(ConstructedCycles, APressureTimeIndexPastTheCyclesEndRunsToTheSteepestFallAndTheMeanStaysTheCycles) {
  // A ventricular tent whose groups are 4 samples apart: the projected next EDP comes before
  // the steepest fall, so the mean ends first and the integral runs on.
  AveragedCycle group = Cycle(Tent(), 10);
  group.meanPeriod = 0.004f;
  AnalysisParams params;
  const CycleRecord r = Vasora::MeasureCycle(params, kDt, group, nullptr);
  const int n = static_cast<int>(group.samples.size());
  const int start = r.edp.index + 10, end = std::min(r.nextEdp.index + 10, n - 1), steepest = r.minDpdt.index + 10;
  ASSERT_LT(start, end);
  ASSERT_LT(end, steepest);
  double sum = 0.0;
  for (int b = start; b < end; ++b) sum += group.samples[size_t(b)];
  EXPECT_EQ(r.meanPressure, static_cast<float>(sum / (end - start)));
  for (int b = end; b < steepest; ++b) sum += group.samples[size_t(b)];
  EXPECT_EQ(r.pressureTimeIndex, static_cast<float>(kDt * sum));
}

// An ECG of 0 with a trigger of 1 at each of a few absolute samples.
class TriggerEcg : public Vasora::SampleSource {
 public:
  explicit TriggerEcg(std::vector<std::int32_t> triggers) : triggers_(std::move(triggers)) {}
  void Read(std::int32_t first, std::int32_t end, Vasora::SampleRun& run) override {
    run.first = first;
    run.samples.assign(static_cast<size_t>(end - first), 0.0f);
    for (std::int32_t t : triggers_)
      if (t >= first && t < end) run.samples[static_cast<size_t>(t - first)] = 1.0f;
  }

 private:
  std::vector<std::int32_t> triggers_;
};

// A ventricular group of the tent (peak at cycle-relative 0, foot at -10) whose cycle 1 is
// aligned at sample 1000 and cycle 2 at 1500; each cycle's ECG is read from the previous
// cycle's minimum up to the end of its range.
CycleRecord EdpFromEcg(TriggerEcg& ecg, bool secondUsed) {
  AveragedCycle group = Cycle(Tent(), 10);
  Vasora::AlignmentEvent e0{}, e1{}, e2{};
  e0.sample = 500;
  e0.minimumSample = 900;
  e0.rangeEnd = 1000;
  e1.sample = 1000;
  e1.minimumSample = 1400;
  e1.rangeEnd = 1500;
  e2.sample = 1500;
  group.events = {e0, e1, e2};
  group.used = {false, true, secondUsed};
  AnalysisParams params;
  params.ecgMode = Vasora::kEcgMaximum;
  return Vasora::MeasureCycle(params, kDt, group, &ecg);
}

TEST(ConstructedCycles, OfTwoEqualEcgMaximaInOneCycleTheFirstIsItsTrigger) {
  // Triggers at -8 and -6 samples from cycle 1's alignment point: t = -8, EDP at trunc(-8.5).
  TriggerEcg ecg({992, 994});
  EXPECT_EQ(EdpFromEcg(ecg, false).edp.index, -8);
}

TEST(ConstructedCycles, ACycleLeftOutOfTheGroupLeavesItsEcgTriggerOutOfTheEdp) {
  // Cycle 1's trigger at -6, cycle 2's at -3: the mean of both, -4.5, would put the EDP at -5.
  TriggerEcg ecg({994, 1497});
  EXPECT_EQ(EdpFromEcg(ecg, false).edp.index, -6);
  EXPECT_EQ(EdpFromEcg(ecg, true).edp.index, -5);
}

}  // namespace
