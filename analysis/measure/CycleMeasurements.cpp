#include "analysis/measure/CycleMeasurements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/measure/EndDiastole.h"
#include "analysis/measure/TauFit.h"
#include "analysis/measure/ThreadScratch.h"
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

// The centred difference v[c + 1] - v[c - 1]; NaN across a gap.
double CentredDifference(const CycleView& c, BufferIndex centre) {
  return double{c.v[centre + 1]} - c.v[centre - 1];
}

// The index of the largest (sign +1) or smallest (sign -1) centred difference over
// first ... last; the first one wins ties, a difference across a gap never does. -1 when every
// difference crosses a gap. A NaN difference compares as no larger than any, so past the first
// finite one only a strictly larger one is looked for.
BufferIndex SteepestCentre(const CycleView& c, BufferIndex first, BufferIndex last, double sign) {
  BufferIndex centre = first;
  while (centre <= last && std::isnan(sign * CentredDifference(c, centre))) ++centre;
  if (centre > last) return -1;
  BufferIndex best = centre;
  double bestValue = sign * CentredDifference(c, centre);
  for (++centre; centre <= last; ++centre) {
    const double d = sign * CentredDifference(c, centre);
    if (d > bestValue) {
      best = centre;
      bestValue = d;
    }
  }
  return best;
}

// The steepest rise (sign +1) or fall (sign -1) strictly between two buffer indices; the
// slope is NaN, at fallbackIndex, when the segment is too short for a centred difference. A
// steepest difference beside one across a gap is absent (NaN at its centre): the steeper one
// may lie in the gap.
SlopePoint Steepest(const CycleView& c, BufferIndex from, BufferIndex to, double sign,
                    std::int32_t fallbackIndex) {
  const BufferIndex first = from + 1, last = to - 1;
  BufferIndex centre = to - from <= 2 ? -1 : SteepestCentre(c, first, last, sign);
  if (centre < 0) return SlopePoint{fallbackIndex, kMissing};
  const std::int32_t index = static_cast<std::int32_t>(centre + c.off);
  const bool besideGap = (centre > first && std::isnan(CentredDifference(c, centre - 1))) ||
                         (centre < last && std::isnan(CentredDifference(c, centre + 1)));
  if (besideGap) return SlopePoint{index, kMissing};
  return SlopePoint{index, static_cast<float>(CentredDifference(c, centre) / (2.0 * c.dt))};
}

// The first sample that is no gap from b on, walking by step (+1 or -1); -1 or n when none.
BufferIndex FirstSample(const CycleView& c, BufferIndex b, int step) {
  while (b >= 0 && b < c.n && c.Gap(b)) b += step;
  return b;
}

// The lowest sample (the first of equal ones) from the first sample at or after P on. Where
// the minimum is a flat stretch followed by a rise, the arterial cycle ends at its last
// sample, where the rise begins; a stretch that runs into a gap or the end of the samples
// shows no rise, and ends the cycle where it starts. The ventricular minimum pressure is where
// the pressure first reaches it.
BufferIndex LowestAfter(const CycleView& c, BufferIndex P, bool arterial) {
  BufferIndex lowest = std::min<BufferIndex>(FirstSample(c, P, +1), c.n - 1);
  float lowestValue = c.v[lowest];
  for (BufferIndex b = lowest + 1; b < c.n; ++b) {
    if (c.v[b] < lowestValue) {
      lowest = b;
      lowestValue = c.v[b];
    }
  }
  if (arterial) {
    BufferIndex last = lowest;
    while (last + 1 < c.n && c.v[last + 1] == lowestValue) ++last;
    if (last + 1 < c.n && c.v[last + 1] > lowestValue) lowest = last;
  }
  return lowest;
}

// The largest rise from an earlier minimum to a later maximum among the samples from `from`
// down to `to`, searched back from `from`.
struct Rise {
  BufferIndex min, max;
  float height;  // 0: no rise
  float lowest;  // the lowest sample searched
};
// Ties keep the pair found first (the one nearest `from`); gaps compare as nothing. The rise
// grows only where the minimum falls, so only there is it compared.
Rise LargestRiseBack(const CycleView& c, BufferIndex from, BufferIndex to) {
  Rise best{from, from, 0.0f, c.v[from]};
  BufferIndex maxIndex = from;
  float maxValue = c.v[from], minValue = c.v[from];
  for (BufferIndex b = from - 1; b >= to; --b) {
    const float x = c.v[b];
    if (x > maxValue) {
      maxValue = minValue = x;
      maxIndex = b;
    } else if (x < minValue) {
      minValue = x;
      best.lowest = std::min(best.lowest, x);
      if (maxValue - minValue > best.height) best = Rise{b, maxIndex, maxValue - minValue, best.lowest};
    }
  }
  return best;
}

// A gap among the samples first ... last.
bool AnyGap(const CycleView& c, BufferIndex first, BufferIndex last) {
  for (BufferIndex b = first; b <= last; ++b)
    if (c.Gap(b)) return true;
  return false;
}

// The end of an arterial cycle: where the next upstroke begins. The samples end one before
// the next peak, so the largest rise searched back from the last one down to P (not below,
// where this cycle's own upstroke lies) is that upstroke, found as the next cycle's search
// finds its foot, and it starts at the lowest sample after P, the last of equal ones. Where
// the samples show no such start, the lowest sample after P: no rise into the last sample (the
// data end before the next upstroke), a gap between the rise's minimum and the end (the
// upstroke may have begun in it), or a larger rise that does not start at the lowest sample
// (an average of cycles of unequal lengths ends where the shortest one's next peak comes, and
// its dicrotic wave may rise more than the others' barely begun upstrokes).
BufferIndex ArterialCycleEnd(const CycleView& c, BufferIndex P) {
  const BufferIndex last = c.n - 1;
  if (last > P && !c.Gap(last)) {
    const Rise next = LargestRiseBack(c, last, P);
    if (next.height > 0 && c.v[next.min] == next.lowest && !AnyGap(c, next.min + 1, last)) return next.min;
  }
  return LowestAfter(c, P, true);
}

void FindExtremes(const CycleView& c, BufferIndex P, CycleRecord& r) {
  // The upstroke: the largest rise at or before P, from the last sample at or before P on.
  const Rise upstroke = LargestRiseBack(c, std::max<BufferIndex>(FirstSample(c, P, -1), 0), 0);
  r.peak = c.Refine(upstroke.max);
  r.foot = c.Refine(upstroke.min);
  r.minAfterRef = c.Refine(r.isArterial ? ArterialCycleEnd(c, P) : LowestAfter(c, P, false));

  const BufferIndex bFoot = c.Buffer(r.foot.index), bPeak = c.Buffer(r.peak.index);
  const BufferIndex bMin = c.Buffer(r.minAfterRef.index);
  r.maxDpdt = Steepest(c, bFoot, bPeak, +1.0, r.foot.index);
  r.minDpdt = Steepest(c, bPeak, bMin, -1.0, r.peak.index);
  r.contractilityIndex = IsFinite(r.maxDpdt.value)
                             ? r.maxDpdt.value / c.v[c.Buffer(r.maxDpdt.index)]
                             : kMissing;
}

// The sum of v over first ... end - 1, gaps left out, and the number of samples in it.
struct Sum {
  double sum = 0.0;
  BufferIndex samples = 0;
};
// total with v over first ... end - 1 added, gaps left out.
Sum Added(Sum total, const CycleView& c, BufferIndex first, BufferIndex end) {
  for (BufferIndex b = first; b < end; ++b) {
    if (c.Gap(b)) continue;
    total.sum += c.v[b];
    ++total.samples;
  }
  return total;
}
Sum SumOver(const CycleView& c, BufferIndex first, BufferIndex end) { return Added(Sum{}, c, first, end); }

// The sums over first ... endA - 1 and first ... endB - 1 in one pass: the shorter one is the
// longer one's sum as it stood at its end, the same additions in the same order.
std::pair<Sum, Sum> SumsOver(const CycleView& c, BufferIndex first, BufferIndex endA, BufferIndex endB) {
  const BufferIndex split = std::max(first, std::min(endA, endB));
  const Sum shorter = SumOver(c, first, split);
  const Sum longer = Added(shorter, c, split, std::max(endA, endB));
  return endA <= endB ? std::pair<Sum, Sum>{shorter, longer} : std::pair<Sum, Sum>{longer, shorter};
}

// The mean of a sum; NaN (never -0) when it holds no sample.
float MeanOf(const Sum& total) {
  if (total.samples == 0) return kMissing;
  return static_cast<float>(total.sum / static_cast<double>(total.samples));
}

// The mean of v over first ... end - 1, gaps left out; NaN (never -0) when that holds no sample.
float MeanOver(const CycleView& c, BufferIndex first, BufferIndex end) { return MeanOf(SumOver(c, first, end)); }

// The integral of v over first ... end - 1 (units x seconds) from its sum; gaps count as the
// mean of the samples around them. NaN when the range holds only gaps.
double IntegralOf(const CycleView& c, const Sum& total, BufferIndex first, BufferIndex end) {
  const BufferIndex length = std::max<BufferIndex>(end - first, 0);
  if (total.samples == length) return c.dt * total.sum;
  if (total.samples == 0) return MVN::MissingDouble();
  return c.dt * (total.sum * (static_cast<double>(length) / static_cast<double>(total.samples)));
}

// Mean pressure over start ... end - 1, and the pressure-time index: the integral from start
// up to the minimum dP/dt sample. Both NaN when the range holds no sample (a cycle whose
// duration is NaN or not positive ends before it starts).
void ComputeMeans(const CycleView& c, BufferIndex start, BufferIndex end, CycleRecord& r) {
  start = std::clamp<BufferIndex>(start, 0, c.n);
  end = std::clamp<BufferIndex>(end, 0, c.n);
  if (end <= start || !IsFinite(r.minDpdt.value)) {
    r.meanPressure = MeanOver(c, start, end);
    r.pressureTimeIndex = kMissing;
    return;
  }
  // Both run from start: one pass gives the two sums.
  const BufferIndex bMinDpdt = std::clamp<BufferIndex>(c.Buffer(r.minDpdt.index), start, c.n);
  const auto [whole, untilMinDpdt] = SumsOver(c, start, end, bMinDpdt);
  r.meanPressure = MeanOf(whole);
  r.pressureTimeIndex = static_cast<float>(IntegralOf(c, untilMinDpdt, start, bMinDpdt));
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

// Least-squares slope of v[b] against b over first ... last, per sample, gaps left out.
double LeastSquaresSlope(const CycleView& c, BufferIndex first, BufferIndex last) {
  double count = 0.0, sumB = 0.0, sumV = 0.0;
  for (BufferIndex b = first; b <= last; ++b) {
    if (c.Gap(b)) continue;
    count += 1.0;
    sumB += b;
    sumV += c.v[b];
  }
  const double meanB = sumB / count, meanV = sumV / count;
  double covariance = 0.0, variance = 0.0;
  for (BufferIndex b = first; b <= last; ++b) {
    if (c.Gap(b)) continue;
    covariance += (b - meanB) * (c.v[b] - meanV);
    variance += (b - meanB) * (b - meanB);
  }
  return covariance / variance;
}

void ComputeTau(const CycleView& c, const AnalysisParams& params, CycleRecord& r) {
  if (!IsFinite(r.minDpdt.value)) return FailTau(r);
  const BufferIndex s = c.Buffer(r.minDpdt.index);
  const float fitEndLevel = c.SearchLevel(r.edp) + params.tauFitEnd;
  BufferIndex e = s;
  while (e < c.n && !(c.v[e] < fitEndLevel)) ++e;
  if (e >= c.n) return FailTau(r);

  r.tauFitEndIndex = static_cast<std::int32_t>(e + c.off);
  // The fit reads double samples. The copy's buffer is kept from cycle to cycle: a fresh
  // block of this size for every cycle is a search of the heap's list of large free blocks,
  // which grows long when earlier work freed many of them.
  thread_local std::vector<double>* kept = nullptr;
  std::vector<double>& samples = ThreadScratch(kept);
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
  const double pulse = double{c.SearchLevel(r.peak)} - c.SearchLevel(r.nextFoot);
  const double level = c.SearchLevel(r.peak) - kNotchSearchFall * pulse;
  BufferIndex a = bPeak + 1;
  while (a < bMin - 1 && !(c.v[a] <= level)) ++a;

  // The running minimum that is followed by the largest rise before the cycle's end. Gaps
  // take no part: the running minimum starts at the first sample there is.
  BufferIndex lowest = a, notch = a;
  float lowestValue = c.v[lowest];
  bool lowestIsGap = c.Gap(lowest);
  double bestRise = double{c.v[a + 1]} - c.v[a];
  if (std::isnan(bestRise)) bestRise = -std::numeric_limits<double>::infinity();
  for (BufferIndex i = a + 1; i <= bMin; ++i) {
    const float x = c.v[i];
    if (!IsFinite(x)) continue;
    if (lowestIsGap) {
      lowest = notch = i;
      lowestValue = x;
      lowestIsGap = false;
      continue;
    }
    if (double{x} - lowestValue > bestRise) {
      bestRise = double{x} - lowestValue;
      notch = lowest;
    }
    if (x < lowestValue) {
      lowest = i;
      lowestValue = x;
    }
  }
  // A notch beside a gap is none: the true one may lie in the gap.
  if (!(bestRise > params.dicroticNotch * pulse) || c.BesideGap(notch)) {
    r.notch = CyclePoint{RoundAway(static_cast<double>(c.off) + notch), kMissing, 0.0f};
    return;
  }
  r.notchFound = 1;
  // The refined position, with the pressure of the notch sample itself.
  CyclePoint refined = c.Refine(notch);
  r.notch = CyclePoint{refined.index, c.v[notch], refined.fraction};
}

// The time from point a to point b, seconds; absent when either point is.
float TimeBetween(const CyclePoint& a, const CyclePoint& b, double dt) {
  if (!IsFinite(a.value) || !IsFinite(b.value)) return kMissing;
  return static_cast<float>((CycleView::Time(b) - CycleView::Time(a)) * dt);
}

void MeasureArterial(const CycleView& c, const AnalysisParams& params, CycleRecord& r) {
  // The samples from the foot up to the next foot: as many as the cycle is long.
  ComputeMeans(c, c.SampleFrom(r.diastolic), c.SampleFrom(r.nextFoot), r);
  FindDicroticNotch(c, params, r);
  if (r.notchFound) {
    r.ejectionDuration = TimeBetween(r.diastolic, r.notch, c.dt);
    r.nonEjectionDuration = TimeBetween(r.notch, r.nextFoot, c.dt);
    r.meanDiastolic = MeanOver(c, c.SampleFrom(r.notch), c.SampleFrom(r.nextFoot));
  } else {
    r.ejectionDuration = r.nonEjectionDuration = r.meanDiastolic = kMissing;
  }
  r.timeToPeak = TimeBetween(r.diastolic, r.peak, c.dt);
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
