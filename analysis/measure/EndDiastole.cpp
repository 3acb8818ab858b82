#include "analysis/measure/EndDiastole.h"

#include <algorithm>
#include <cmath>

#include "analysis/measure/ThreadScratch.h"
#include "foundation/MissingValue.h"

namespace Vasora {
namespace {

// The tangents must meet at more than this angle (radians, in the scaled plane where the rise
// from foot to peak has slope 1) for the corner to count.
constexpr double kMinCornerAngle = 0.5235983333333333;
constexpr double kPi = 3.141592654;
// The dividing line splits the corner's angle 40 : 60, measured from the baseline side.
constexpr double kDividerShare = 0.4;
// The refinement walks back to where the slope falls to a tenth of the way from the baseline
// slope to the upstroke slope.
constexpr double kUpstrokeWeight = 0.1;
constexpr double kBaselineWeight = 0.9;

struct Line {
  double slope;
  double intercept;
  double At(double x) const { return slope * x + intercept; }
};

Line Through(double x, double y, double slope) { return Line{slope, y - slope * x}; }

struct Tangents {
  bool accepted = false;
  Line upstroke{};  // L1
  Line baseline{};  // L2
};

// L1 through the first sample below mid-level, turned to pass below every sample between it
// and the foot; L2 through the foot, turned below the samples of the lower part of the rise.
Tangents FitTangents(const CycleView& c, BufferIndex bFoot, BufferIndex m, double scale) {
  const float* v = c.v;
  double chord = (double{v[m]} - v[bFoot]) / (m - bFoot);
  double s1 = chord;
  for (BufferIndex j = m - 1; j >= bFoot + 1; --j)
    if (v[j] < v[m] + s1 * (j - m)) s1 = (double{v[m]} - v[j]) / (m - j);

  Tangents result;
  result.upstroke = Through(m, v[m], s1);
  for (int pass = 1; pass <= 2 && !result.accepted; ++pass) {
    BufferIndex q = pass == 1 ? TruncToIndex((m + 3.0 * bFoot) * 0.25) : bFoot;
    double s2 = chord;
    for (BufferIndex i = m - 1; i >= q + 1; --i)
      if (v[i] < v[bFoot] + s2 * (i - bFoot)) s2 = (double{v[i]} - v[bFoot]) / (i - bFoot);
    result.baseline = Through(bFoot, v[bFoot], s2);
    result.accepted = std::atan(scale * s1) - std::atan(scale * s2) > kMinCornerAngle;
  }
  return result;
}

// The EDP at buffer index i3, unless that lies at or before the foot.
CyclePoint EdpAtOrAfterFoot(const CycleView& c, const CycleRecord& record, BufferIndex i3) {
  if (CycleView::Time(record.foot) >= c.off + i3) return record.foot;
  return c.SamplePoint(i3);
}

// Walks back from the EDP's buffer index while the slope stays above the threshold and keeps
// falling: the last diastolic sample before the upstroke. A slope across a gap is unknown: a
// walk that reaches one cannot tell where it would end, and the EDP is absent there.
CyclePoint RefineBySlope(const CycleView& c, const CyclePoint& edp, double threshold) {
  const BufferIndex e = c.Buffer(edp.index);
  auto slope = [&](BufferIndex j) { return (double{c.v[j + 1]} - c.v[j - 1]) * 0.5; };
  if (std::isnan(slope(e))) return CyclePoint{edp.index, MVN::MissingFloat(), 0.0f};
  if (slope(e) <= threshold) return edp;
  BufferIndex j = e;
  for (;;) {
    if (j <= 1) break;
    if (std::isnan(slope(j - 1)))
      return CyclePoint{RoundAway(static_cast<double>(j) + c.off), MVN::MissingFloat(), 0.0f};
    --j;
    if (slope(j) <= threshold) break;
    if (slope(j) > slope(j + 1)) break;
  }
  if (j >= e) return edp;
  return CyclePoint{RoundAway(static_cast<double>(j) + c.off), c.v[j], 0.0f};
}

}  // namespace

CyclePoint FindEdpByTangents(const CycleView& c, const CycleRecord& record) {
  const BufferIndex bFoot = c.Buffer(record.foot.index);
  const BufferIndex bPeak = c.Buffer(record.peak.index);
  const double height = double{c.SearchLevel(record.peak)} - c.SearchLevel(record.foot);
  const double duration = CycleView::Time(record.peak) - CycleView::Time(record.foot);
  if (height == 0.0) return c.SamplePoint(bFoot);

  const double scale = duration / height;  // makes the rise from foot to peak slope 1
  const double midLevel = (double{c.v[bPeak]} + c.v[bFoot]) / 2.0;
  BufferIndex m = -1;
  for (BufferIndex b = bPeak - 1; b >= bFoot; --b) {
    if (c.v[b] < midLevel) {
      m = b;
      break;
    }
  }
  if (m < 0 || m == bFoot) return EdpAtOrAfterFoot(c, record, bFoot);

  Tangents tangents = FitTangents(c, bFoot, m, scale);
  if (!tangents.accepted) return EdpAtOrAfterFoot(c, record, bFoot);

  const double s1 = tangents.upstroke.slope, s2 = tangents.baseline.slope;
  const double a1 = std::atan(scale * s1), a2 = std::atan(scale * s2);
  const double s3 = -std::tan(kDividerShare * (kPi - (a1 - a2)) - a2) / scale;
  const double b1 = tangents.upstroke.intercept, b2 = tangents.baseline.intercept;
  const Line divider{s3, b2 + (b1 - b2) * (s2 - s3) / (s2 - s1)};  // L3, through the corner

  BufferIndex i3 = -1;
  for (BufferIndex i = bPeak - 1; i >= bFoot; --i) {
    if (c.v[i] <= divider.At(i)) {
      i3 = i;
      break;
    }
  }
  CyclePoint edp = i3 < 0 ? record.foot : EdpAtOrAfterFoot(c, record, i3);
  if (c.Buffer(edp.index) > 0) edp = RefineBySlope(c, edp, kUpstrokeWeight * s1 + kBaselineWeight * s2);
  // A corner beside a gap is absent: the true one may lie in the gap.
  if (c.BesideGap(c.Buffer(edp.index))) edp.value = MVN::MissingFloat();
  return edp;
}

CyclePoint FindEdpFromEcg(const CycleView& c, const CycleRecord& record, const AveragedCycle& group,
                          std::int32_t ecgMode, SampleSource& ecg) {
  const double sign = ecgMode == kEcgMaximum ? 1.0 : -1.0;
  double sum = 0.0;
  int triggers = 0;
  const std::size_t events = std::min(group.events.size(), group.used.size());
  for (std::size_t k = 1; k < events; ++k) {
    if (!group.used[k]) continue;
    const AlignmentEvent& before = group.events[k - 1];
    // One run for every read: a new one for every cycle would be a search of the heap.
    thread_local SampleRun* kept = nullptr;
    SampleRun& run = ThreadScratch(kept);
    ecg.Read(before.minimumSample, before.rangeEnd, run);
    const std::vector<float>& samples = run.samples;
    // The first maximum of sign x ECG between the previous cycle's minimum and this cycle's peak.
    std::int32_t best = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (std::isnan(samples[i])) continue;
      if (best < 0 || sign * samples[i] > sign * samples[best]) best = static_cast<std::int32_t>(i);
    }
    if (best < 0) continue;
    const AlignmentEvent& cycle = group.events[k];
    sum += (static_cast<double>(run.first) + best) - (cycle.sample + double{cycle.fraction});
    ++triggers;
  }
  // Only cycles whose trigger was found take part in the mean; with none, the pressure decides.
  if (triggers == 0) return FindEdpByTangents(c, record);

  double t = sum / triggers;
  if (CycleView::Time(record.peak) < t) t = CycleView::Time(record.foot);
  const BufferIndex b = std::clamp<BufferIndex>(c.Buffer(TruncToIndex(t - 0.5)), 0, c.n - 1);
  return c.SamplePoint(b);
}

}  // namespace Vasora
