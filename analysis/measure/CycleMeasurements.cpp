#include "analysis/measure/CycleMeasurements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/measure/EndDiastole.h"
#include "analysis/measure/TauFit.h"
#include "foundation/MissingValue.h"

namespace Vasora {
namespace {

// Below this a cycle duration (seconds) counts as none.
constexpr float kShortestCycle = 1e-10f;
// The arterial notch search starts once the pressure has fallen this share of the pulse.
constexpr double kNotchSearchFall = 0.2;
// Keeps the projected EDP of the next cycle apart from an exact zero.
constexpr double kNextEdpBias = 1e-20;

const float kMissing = MVN::MissingFloat();

bool IsFinite(float x) { return std::isfinite(x); }

// The index of the largest (sign +1) or smallest (sign -1) centred difference
// v[c + 1] - v[c - 1] over first ... last; the first one wins ties, NaN never does. -1 when
// every difference is NaN.
BufferIndex SteepestCentre(const CycleView& c, BufferIndex first, BufferIndex last, double sign) {
  BufferIndex best = -1;
  double bestValue = 0.0;
  for (BufferIndex centre = first; centre <= last; ++centre) {
    double d = sign * (double{c.v[centre + 1]} - c.v[centre - 1]);
    if (std::isnan(d)) continue;
    if (best < 0 || d > bestValue) {
      best = centre;
      bestValue = d;
    }
  }
  return best;
}

// The steepest rise (sign +1) or fall (sign -1) strictly between two buffer indices; the
// slope is NaN, at fallbackIndex, when the segment is too short for a centred difference.
SlopePoint Steepest(const CycleView& c, BufferIndex from, BufferIndex to, double sign,
                    std::int32_t fallbackIndex) {
  BufferIndex centre = to - from <= 2 ? -1 : SteepestCentre(c, from + 1, to - 1, sign);
  if (centre < 0) return SlopePoint{fallbackIndex, kMissing};
  double d = double{c.v[centre + 1]} - c.v[centre - 1];
  return SlopePoint{static_cast<std::int32_t>(centre + c.off), static_cast<float>(d / (2.0 * c.dt))};
}

void FindExtremes(const CycleView& c, BufferIndex P, CycleRecord& r) {
  // The largest rise from an earlier minimum to a later maximum at or before P; ties keep the
  // pair nearest P.
  BufferIndex maxIndex = P, minIndex = P, bestMax = P, bestMin = P;
  float maxValue = c.v[P], minValue = c.v[P], bestRise = 0.0f;
  for (BufferIndex b = P - 1; b >= 0; --b) {
    if (c.v[b] > maxValue) {
      maxValue = minValue = c.v[b];
      maxIndex = minIndex = b;
    } else if (c.v[b] < minValue) {
      minValue = c.v[b];
      minIndex = b;
    }
    if (maxValue - minValue > bestRise) {
      bestRise = maxValue - minValue;
      bestMax = maxIndex;
      bestMin = minIndex;
    }
  }
  r.peak = c.Refine(bestMax);
  r.foot = c.Refine(bestMin);

  BufferIndex lowest = P;
  for (BufferIndex b = P + 1; b < c.n; ++b)
    if (c.v[b] < c.v[lowest]) lowest = b;
  r.minAfterRef = c.Refine(lowest);

  const BufferIndex bFoot = c.Buffer(r.foot.index), bPeak = c.Buffer(r.peak.index);
  const BufferIndex bMin = c.Buffer(r.minAfterRef.index);
  r.maxDpdt = Steepest(c, bFoot, bPeak, +1.0, r.foot.index);
  r.minDpdt = Steepest(c, bPeak, bMin, -1.0, r.peak.index);
  r.contractilityIndex = IsFinite(r.maxDpdt.value)
                             ? r.maxDpdt.value / c.v[c.Buffer(r.maxDpdt.index)]
                             : kMissing;
}

// The sum of v over first ... end - 1.
double SumOver(const CycleView& c, BufferIndex first, BufferIndex end) {
  double sum = 0.0;
  for (BufferIndex b = first; b < end; ++b) sum += c.v[b];
  return sum;
}

// The mean of v over first ... end - 1; NaN (never -0) when that holds no sample.
float MeanOver(const CycleView& c, BufferIndex first, BufferIndex end) {
  if (end <= first) return kMissing;
  return static_cast<float>(SumOver(c, first, end) / static_cast<double>(end - first));
}

// Mean pressure over start ... end - 1, and the pressure-time index: the integral from start
// up to the minimum dP/dt sample. Both NaN when the range holds no sample (a cycle whose
// duration is NaN or not positive ends before it starts).
void ComputeMeans(const CycleView& c, BufferIndex start, BufferIndex end, CycleRecord& r) {
  start = std::clamp<BufferIndex>(start, 0, c.n);
  end = std::clamp<BufferIndex>(end, 0, c.n);
  r.meanPressure = MeanOver(c, start, end);
  if (end <= start || !IsFinite(r.minDpdt.value)) {
    r.pressureTimeIndex = kMissing;
    return;
  }
  const BufferIndex bMinDpdt = std::clamp<BufferIndex>(c.Buffer(r.minDpdt.index), start, c.n);
  r.pressureTimeIndex = static_cast<float>(c.dt * SumOver(c, start, bMinDpdt));
}

void ProjectNextEdp(const CycleView& c, CycleRecord& r) {
  r.nextEdp.index = AddIndex(r.edp.index, RoundUp(r.cycleDuration / c.dt));
  r.nextEdp.value = static_cast<float>((double{r.edp.value} - r.foot.value) + kNextEdpBias +
                                       r.minAfterRef.value);
}

void FailTau(CycleRecord& r) {
  r.fitOk = 0;
  r.tauA = r.tauB = r.tau = r.irpAverageDpdt = kMissing;
}

// Least-squares slope of v[b] against b over first ... last, per sample.
double LeastSquaresSlope(const CycleView& c, BufferIndex first, BufferIndex last) {
  const double count = last - first + 1;
  double sumB = 0.0, sumV = 0.0;
  for (BufferIndex b = first; b <= last; ++b) {
    sumB += b;
    sumV += c.v[b];
  }
  const double meanB = sumB / count, meanV = sumV / count;
  double covariance = 0.0, variance = 0.0;
  for (BufferIndex b = first; b <= last; ++b) {
    covariance += (b - meanB) * (c.v[b] - meanV);
    variance += (b - meanB) * (b - meanB);
  }
  return covariance / variance;
}

void ComputeTau(const CycleView& c, const AnalysisParams& params, CycleRecord& r) {
  if (!IsFinite(r.minDpdt.value)) return FailTau(r);
  const BufferIndex s = c.Buffer(r.minDpdt.index);
  const float fitEndLevel = r.edp.value + params.tauFitEnd;
  BufferIndex e = s;
  while (e < c.n && !(c.v[e] < fitEndLevel)) ++e;
  if (e >= c.n) return FailTau(r);

  r.tauFitEndIndex = static_cast<std::int32_t>(e + c.off);
  // The fit reads double samples. The copy's buffer is kept from cycle to cycle: a fresh
  // block of this size for every cycle is a search of the heap's list of large free blocks,
  // which grows long when earlier work freed many of them.
  thread_local std::vector<double> samples;
  samples.assign(c.v, c.v + c.n);
  double A = 0.0, tau = 0.0, B = 0.0;
  r.fitOk = ExtLib::TauFit(samples.data(), static_cast<int>(s), static_cast<int>(e), !params.useB, 1.0 / c.dt, 0.0, A, tau, B) ? 1 : 0;
  if (r.fitOk) {
    r.tauA = static_cast<float>(A);
    r.tauB = static_cast<float>(B);
    r.tau = static_cast<float>(tau);
  } else {
    r.tauA = r.tauB = r.tau = kMissing;
  }
  r.irpAverageDpdt = static_cast<float>(LeastSquaresSlope(c, s, e) / c.dt);
}

void FindDicroticNotch(const CycleView& c, const AnalysisParams& params, CycleRecord& r) {
  r.notchFound = 0;
  const BufferIndex bPeak = c.Buffer(r.peak.index), bMin = c.Buffer(r.nextFoot.index);
  if (bMin - bPeak < 3) {
    r.notch = CyclePoint{RoundAway(c.off), kMissing, 0.0f};
    return;
  }
  const double pulse = double{r.peak.value} - r.nextFoot.value;
  const double level = r.peak.value - kNotchSearchFall * pulse;
  BufferIndex a = bPeak + 1;
  while (a < bMin - 1 && !(c.v[a] <= level)) ++a;

  // The running minimum that is followed by the largest rise before the cycle's end.
  BufferIndex lowest = a, notch = a;
  double bestRise = double{c.v[a + 1]} - c.v[a];
  for (BufferIndex i = a + 1; i <= bMin; ++i) {
    if (double{c.v[i]} - c.v[lowest] > bestRise) {
      bestRise = double{c.v[i]} - c.v[lowest];
      notch = lowest;
    }
    if (c.v[i] < c.v[lowest]) lowest = i;
  }
  if (!(bestRise > params.dicroticNotch * pulse)) {
    r.notch = CyclePoint{RoundAway(static_cast<double>(c.off) + notch), kMissing, 0.0f};
    return;
  }
  r.notchFound = 1;
  // The refined position, with the pressure of the notch sample itself.
  CyclePoint refined = c.Refine(notch);
  r.notch = CyclePoint{refined.index, c.v[notch], refined.fraction};
}

void MeasureArterial(const CycleView& c, const AnalysisParams& params, CycleRecord& r) {
  ComputeMeans(c, c.Buffer(r.diastolic.index), c.Buffer(r.nextFoot.index), r);
  FindDicroticNotch(c, params, r);
  if (r.notchFound) {
    r.ejectionDuration = static_cast<float>((CycleView::Time(r.notch) - CycleView::Time(r.diastolic)) * c.dt);
    r.nonEjectionDuration = static_cast<float>((CycleView::Time(r.nextFoot) - CycleView::Time(r.notch)) * c.dt);
    r.meanDiastolic = MeanOver(c, c.Buffer(r.notch.index), c.Buffer(r.nextFoot.index));
  } else {
    r.ejectionDuration = r.nonEjectionDuration = r.meanDiastolic = kMissing;
  }
  r.timeToPeak = static_cast<float>((CycleView::Time(r.peak) - CycleView::Time(r.diastolic)) * c.dt);
}

void MeasureVentricular(const CycleView& c, const AnalysisParams& params, const AveragedCycle& cycle,
                        SampleSource* ecg, CycleRecord& r) {
  r.edp = params.ecgMode != kEcgNone && ecg ? FindEdpFromEcg(c, r, cycle, params.ecgMode, *ecg)
                                            : FindEdpByTangents(c, r);
  ProjectNextEdp(c, r);
  ComputeMeans(c, c.Buffer(r.edp.index), std::min<BufferIndex>(c.Buffer(r.nextEdp.index), c.n - 1), r);
  ComputeTau(c, params, r);
}

}  // namespace

void InitRecord(CycleRecord& record) { std::memset(&record, 0, sizeof record); }

bool NearlyEqual(float a, float b) {
  const float tiny = 1e-10f;
  if (std::fabs(a) < tiny && std::fabs(b) < tiny) return true;
  return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b)) < 1e-5f;
}

CycleRecord MeasureCycle(const AnalysisParams& params, double dt, const AveragedCycle& cycle,
                         SampleSource* ecg) {
  CycleRecord r;
  InitRecord(r);
  r.isArterial = params.isArterial ? 1 : 0;
  r.firstCycle = cycle.firstCycle;
  r.lastCycle = cycle.firstCycle + static_cast<std::int32_t>(cycle.events.size()) - 1;
  if (!cycle.events.empty()) {
    r.groupStart = cycle.events.front().rangeStart;
    r.groupEnd = cycle.events.back().rangeEnd;
  }
  if (cycle.events.size() >= 2) r.referenceSample = cycle.events[1].sample;
  r.cycleDuration = cycle.meanPeriod;
  r.usedCycleCount = static_cast<std::int32_t>(std::count(cycle.used.begin(), cycle.used.end(), true));

  const std::int32_t n = static_cast<std::int32_t>(cycle.samples.size());
  if (n <= 1) return r;
  // A reference index outside the samples would be a broken group; measure from its nearest end.
  const std::int32_t P = std::clamp(cycle.referenceIndex, 0, n - 1);
  const CycleView view{cycle.samples.data(), n, -P, dt};

  FindExtremes(view, P, r);
  r.heartRate = r.cycleDuration > kShortestCycle ? 60.0f / r.cycleDuration : kMissing;
  if (params.isArterial)
    MeasureArterial(view, params, r);
  else
    MeasureVentricular(view, params, cycle, ecg, r);
  r.eventSample = 0;
  r.eventFraction = 0.0f;
  r.outputValue = 0.0;
  return r;
}

}  // namespace Vasora
