#include "platform/zef/detect/PeakCycDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZefStandIn::Detect {

namespace {
// At the end of a record, a pending maximum is a peak when the signal has fallen at least
// this share of the minimum height below it: the record ended after the cycle's top, not on
// its upstroke.
constexpr float kFinishFallShare = 0.5f;
// Minimum periods beyond this many samples are all "longer than any record".
constexpr double kLongestPeriodSamples = 1e15;
// Durations in samples this close to a whole number are that number: seconds over the sample
// interval are rarely exact.
constexpr double kWholeSample = 1e-9;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool IsGap(float x) { return x != x; }

#if defined(__SSE2__)
// Four samples at a time, for the steady stretches: a block where no sample needs the whole
// step moves the trough or the lowest point at once; the block where one does is left to the
// sample-by-sample loop, which stops at that sample. Minima keep the earlier of equal values,
// as the sample-by-sample comparisons do (which of +0 and -0 stays).
constexpr int kBlock = 4;

// min(a, b) that gives b where they are equal (and where either is NaN).
__m128 Lower(__m128 a, __m128 b) { return _mm_min_ps(a, b); }

// The lanes moved up by `lanes`, the lowest ones +infinity.
template <int lanes>
__m128 ShiftedUp(__m128 x) {
  const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x), 4 * lanes));
  const float inf = std::numeric_limits<float>::infinity();
  return _mm_or_ps(shifted, lanes == 1 ? _mm_set_ps(0, 0, 0, inf) : _mm_set_ps(0, 0, inf, inf));
}
#endif

// The falling side: from samples[i] on, the samples that only lower the trough; the index of
// the first gap or the first rise of minHeight above the trough before it.
int64_t FollowTrough(const float* samples, int64_t i, int64_t count, float minHeight, float& trough) {
#if defined(__SSE2__)
  const __m128 height = _mm_set1_ps(minHeight);
  __m128 before = _mm_set1_ps(trough);
  for (; i + kBlock <= count; i += kBlock) {
    const __m128 x = _mm_loadu_ps(samples + i);
    // Lane k: the lowest of the trough and samples i ... i + k.
    __m128 lowest = Lower(x, ShiftedUp<1>(x));
    lowest = Lower(Lower(lowest, ShiftedUp<2>(lowest)), before);
    // Lane k: the trough before sample i + k.
    const __m128 trough = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(lowest), 4)), before);
    const __m128 rise = _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(x, trough), height), _mm_cmpgt_ps(x, trough));
    if (_mm_movemask_ps(_mm_or_ps(rise, _mm_cmpunord_ps(x, x)))) break;
    before = _mm_shuffle_ps(lowest, lowest, _MM_SHUFFLE(3, 3, 3, 3));
  }
  trough = _mm_cvtss_f32(before);
#endif
  for (; i < count; ++i) {
    const float x = samples[i];
    if (IsGap(x)) break;
    if (x < trough)
      trough = x;
    else if (x - trough >= minHeight && x > trough)
      break;
  }
  return i;
}

// Below a top whose run has ended: from samples[i] up to `end`, the samples that only lower
// the lowest point after the top; the index of the first gap, the first sample at or above
// the top or the first minHeight below it.
int64_t FollowBelowTop(const float* samples, int64_t i, int64_t end, float top, float minHeight, float& lowest) {
#if defined(__SSE2__)
  const __m128 height = _mm_set1_ps(minHeight);
  const __m128 tops = _mm_set1_ps(top);
  __m128 low = _mm_set1_ps(lowest);
  for (; i + kBlock <= end; i += kBlock) {
    const __m128 x = _mm_loadu_ps(samples + i);
    const __m128 stop = _mm_or_ps(_mm_cmpnlt_ps(x, tops), _mm_cmpge_ps(_mm_sub_ps(tops, x), height));
    if (_mm_movemask_ps(_mm_or_ps(stop, _mm_cmpunord_ps(x, x)))) break;
    // In lane 0: the lowest of the block, the earlier of equal ones, then against the lowest
    // before.
    const __m128 pairs = Lower(_mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)), x);
    const __m128 block = Lower(_mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)), pairs);
    low = Lower(block, low);
  }
  lowest = _mm_cvtss_f32(low);
#endif
  for (; i < end; ++i) {
    const float x = samples[i];
    if (IsGap(x) || !(x < top) || top - x >= minHeight) break;
    lowest = std::min(lowest, x);
  }
  return i;
}
}  // namespace

PeakCycDetector::PeakCycDetector(const PeakCycParams& params)
    : minHeight_(static_cast<float>(std::isfinite(params.minHeight)
                                        ? std::clamp(params.minHeight, 0.0, double{std::numeric_limits<float>::max()})
                                        : 0.0)),
      minPeriodSamples_(0),
      shortGapSamples_(0) {
  // Rounded up: a peak 2 samples after another is within a period of 2.5. A period of whole
  // samples given in seconds stays whole (0.035 s at 200 Hz is 7.000000000000001 samples).
  if (params.sampleInterval > 0 && std::isfinite(params.minPeriod) && params.minPeriod > 0)
    minPeriodSamples_ = static_cast<int64_t>(
        std::ceil(std::min(params.minPeriod / params.sampleInterval, kLongestPeriodSamples) - kWholeSample));
  if (params.sampleInterval > 0 && std::isfinite(params.sampleInterval))
    shortGapSamples_ = static_cast<int64_t>(std::floor(std::min(kShortGap / params.sampleInterval, kLongestPeriodSamples) + kWholeSample));
  Reset();
}

void PeakCycDetector::Reset() {
  rising_ = false;
  trough_ = 0;
  haveTrough_ = false;
  candidate_ = Candidate{};
  last_ = kNaN;
  haveLast_ = false;
  gapLength_ = 0;
  held_ = PeakEvent{};
  haveHeld_ = false;
  releaseAt_ = 0;
  consumed_ = 0;
  finished_ = false;
}

void PeakCycDetector::Feed(const float* samples, int64_t count, std::vector<PeakEvent>& events) {
  if (finished_ || count <= 0) return;
  for (int64_t i = 0; i < count; ++i) {
    if (gapLength_ == 0 && !haveHeld_) {
      i = SkipSteady(samples, i, count);
      if (i == count) break;
    }
    const int64_t index = consumed_ + i;
    const float x = samples[i];
    if (!IsGap(x) && gapLength_ > 0 && rising_ && candidate_.current.gapAfterOpen) CloseGapAfterRun(gapLength_);
    if (IsGap(x)) {
      ++gapLength_;
      if (rising_ && index == candidate_.current.end + 1) EndRun(x);
    } else if (!rising_) {
      if (!haveTrough_ || x < trough_) {
        trough_ = x;
        haveTrough_ = true;
      } else if (x - trough_ >= minHeight_ && x > trough_) {
        StartTop(index, x);
        rising_ = true;
      }
    } else if (x > candidate_.value) {
      StartTop(index, x);
    } else if (x == candidate_.value) {
      Run& run = candidate_.current;
      if (index == run.end + 1) {
        run.end = index;
      } else {  // the top value again, after a dip or a gap: a new run at it
        run = Run{index, index, last_, 0, false, IsGap(last_), IsGap(last_) ? gapLength_ : 0};
      }
      candidate_.lowestAfter = x;
    } else {
      if (index == candidate_.current.end + 1) EndRun(x);
      candidate_.lowestAfter = std::min(candidate_.lowestAfter, x);
      if (candidate_.value - x >= minHeight_ && x < candidate_.value) {
        rising_ = false;
        trough_ = x;
        if (MayBePeak(candidate_.longest)) Offer(EventOf(candidate_.longest), events);
      }
    }
    if (haveHeld_) ReleaseHeld(index + 1, events);
    last_ = x;
    haveLast_ = true;
    if (!IsGap(x)) gapLength_ = 0;
  }
  consumed_ += count;
}

int64_t PeakCycDetector::SkipSteady(const float* samples, int64_t from, int64_t count) {
  int64_t i = from;
  if (!rising_) {
    if (!haveTrough_) return from;
    i = FollowTrough(samples, from, count, minHeight_, trough_);
  } else {
    // Below the top, after its run has ended, and not yet minHeight below it; the sample
    // right after the run ends it, in the whole step.
    const int64_t runNext = candidate_.current.end + 1 - consumed_;
    const int64_t end = runNext >= from ? std::min(runNext, count) : count;
    i = FollowBelowTop(samples, from, end, candidate_.value, minHeight_, candidate_.lowestAfter);
  }
  if (i > from) {
    last_ = samples[i - 1];
    haveLast_ = true;
  }
  return i;
}

bool PeakCycDetector::MayBePeak(const Run& run) const {
  if (!run.atGap) return true;
  return !run.gapAfterOpen && run.gapBefore <= shortGapSamples_ && run.gapAfter <= shortGapSamples_;
}

void PeakCycDetector::CloseGapAfterRun(int64_t length) {
  Run& run = candidate_.current;
  const bool isLongest = candidate_.haveLongest && candidate_.longest.start == run.start;
  run.gapAfter = length;
  run.gapAfterOpen = false;
  if (isLongest) candidate_.longest = run;
}

void PeakCycDetector::StartTop(int64_t index, float x) {
  candidate_.value = x;
  candidate_.topStart = index;
  const float before = haveLast_ ? last_ : kNaN;
  const bool afterGap = haveLast_ && IsGap(last_);
  candidate_.current = Run{index, index, before, 0, false, afterGap, afterGap ? gapLength_ : 0};
  candidate_.haveLongest = false;
  candidate_.lowestAfter = x;
}

void PeakCycDetector::EndRun(float x) {
  Run& run = candidate_.current;
  run.after = x;
  run.hasAfter = true;
  run.atGap = run.atGap || IsGap(x);
  run.gapAfterOpen = IsGap(x);
  Run& longest = candidate_.longest;
  if (!candidate_.haveLongest || run.end - run.start > longest.end - longest.start) longest = run;
  candidate_.haveLongest = true;
}

void PeakCycDetector::Finish(std::vector<PeakEvent>& events) {
  if (finished_) return;
  if (rising_) {
    const float fall = candidate_.value - candidate_.lowestAfter;
    // A fall means the current run has ended, so the longest run is known.
    if (candidate_.haveLongest && MayBePeak(candidate_.longest) && fall > 0 && fall >= kFinishFallShare * minHeight_)
      Offer(EventOf(candidate_.longest), events);
    rising_ = false;
  }
  if (haveHeld_) {
    events.push_back(held_);
    haveHeld_ = false;
  }
  finished_ = true;
}

int64_t PeakCycDetector::SettledBefore() const {
  if (finished_) return consumed_;
  if (haveHeld_) return held_.index;
  if (rising_) return candidate_.topStart;
  return consumed_;
}

int64_t PeakCycDetector::Consumed() const { return consumed_; }

PeakEvent PeakCycDetector::EventOf(const Run& run) const {
  PeakEvent event;
  const int64_t length = run.end - run.start;
  event.index = run.start + length / 2;
  event.value = candidate_.value;
  if (length > 0) {
    // A flat top: its centre, between two samples when the run is even.
    event.fraction = (length % 2) ? 0.5 : 0.0;
  } else if (run.hasAfter && !IsGap(run.before) && !IsGap(run.after)) {
    // The vertex of the parabola through the maximum and its two neighbours.
    const double a = run.before, b = candidate_.value, d = run.after;
    const double curvature = a - 2 * b + d;
    if (curvature < 0) event.fraction = std::clamp(0.5 * (a - d) / curvature, -0.5, 0.5);
  }
  return event;
}

void PeakCycDetector::Offer(const PeakEvent& peak, std::vector<PeakEvent>& events) {
  if (minPeriodSamples_ <= 0) {
    events.push_back(peak);
    return;
  }
  if (haveHeld_) {
    if (peak.index < releaseAt_) {  // one cycle: the higher stays, the earlier on a tie
      if (peak.value <= held_.value) return;
    } else {
      events.push_back(held_);
    }
  }
  held_ = peak;
  haveHeld_ = true;
  releaseAt_ = peak.index + minPeriodSamples_;
}

void PeakCycDetector::ReleaseHeld(int64_t next, std::vector<PeakEvent>& events) {
  // The earliest index a later peak can have: the top being followed, or the next sample.
  const int64_t earliest = rising_ ? candidate_.topStart : next;
  if (earliest < releaseAt_) return;
  events.push_back(held_);
  haveHeld_ = false;
}

}  // namespace ZefStandIn::Detect
