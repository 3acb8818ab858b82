/*
 * Converts between data values and pixels along a strip, picks readable tick steps and computes
 * the interval a drag leads to. The geometry from SetGeometry and the public interval are the
 * shared state that the conversions read, so both must be current before pixels, ticks or drag
 * kinds are asked for. Ticks take two calls: ChooseStep finds a step in display units, then
 * TickValues turns its multiples back into data values. The methods that work out an interval
 * return it without storing it, which leaves that to the caller.
 */
#include "platform/zef/dragscale/DragScaleModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ZefStandIn {

namespace {

// Ascending order matters: ChooseStep returns the first step that fits, which is the smallest only
// if these are sorted.
constexpr int kMantissas[] = {1, 2, 5};
constexpr int kStepSearchDecades = 40;  // decades tried above the one-pixel step

double Finite(double v) { return std::clamp(v, -DBL_MAX, DBL_MAX); }

}  // namespace

double TickStep::Value() const { return mantissa * std::pow(10.0, exponent); }

double TickStep::MinorValue() const { return mantissa == 2 ? Value() / 2.0 : Value() / 5.0; }

int TickStep::Decimals() const { return exponent < 0 ? -exponent : 0; }

std::optional<ScaleInterval> DragScaleModel::Normalise(ScaleInterval proposed) const {
  if (!std::isfinite(proposed.max) || !std::isfinite(proposed.min)) return std::nullopt;
  if (proposed.max < proposed.min) std::swap(proposed.max, proposed.min);
  if (proposed.max == proposed.min) {
    const double v = proposed.max;
    // A value of 50 becomes 45 to 55, or 48 to 52 with a minSpan of 4. Zero has no tenth to widen
    // by, so it falls through to -1 to 1.
    const double half = minSpan > 0.0 ? minSpan / 2.0 : std::fabs(v) * kEqualEndsWidening;
    if (half > 0.0) {
      proposed = {Finite(v + half), Finite(v - half)};
    } else {
      proposed = {1.0, -1.0};
    }
  }
  return proposed;
}

void DragScaleModel::SetGeometry(long length, bool horizontal, long inset) {
  length_ = std::max(0L, length);
  horizontal_ = horizontal;
  inset_ = std::max(0L, inset);
}

// The floor of one pixel keeps divisions by this valid when the strip is empty or shorter than its
// two insets.
double DragScaleModel::Usable() const { return std::max(1.0, static_cast<double>(length_) - 2.0 * inset_); }

// Halving before subtracting keeps the span of -DBL_MAX to DBL_MAX finite. A collapsed or inverted
// interval counts as a span of 1, so callers can divide by the result.
double DragScaleModel::HalfSpan() const {
  const double half = interval.max / 2.0 - interval.min / 2.0;
  return half > 0.0 && std::isfinite(half) ? half : 0.5;
}

double DragScaleModel::Scale() const {
  const double magnitude = (Usable() / 2.0) / HalfSpan();
  return horizontal_ ? magnitude : -magnitude;
}

// With 0 to 10 on a 220 pixel horizontal strip and an inset of 10, the scale is 20 and the offset
// 0.5, so 2.5 lands at (2.5 + 0.5) x 20 = 60.
double DragScaleModel::Offset() const {
  return Finite(inset_ / Scale() - (horizontal_ ? interval.min : interval.max));
}

double DragScaleModel::PixelOf(double value) const {
  // Fraction of the interval from the strip's start end, in halves so that nothing overflows.
  const double fromStart = horizontal_ ? value / 2.0 - interval.min / 2.0 : interval.max / 2.0 - value / 2.0;
  return inset_ + fromStart / HalfSpan() * Usable();
}

double DragScaleModel::ValueAt(double pixel) const {
  const double fraction = (pixel - inset_) / Usable();
  const double step = fraction * HalfSpan();
  // The half-span step is added twice because doubling it first could overflow.
  return horizontal_ ? Finite(interval.min + step + step) : Finite(interval.max - step - step);
}

double DragScaleModel::PixelSpacing(double displayStep) const {
  const double lo = ToDisplay(interval.min), hi = ToDisplay(interval.max);
  const double span = std::fabs(hi - lo);
  return span > 0.0 && std::isfinite(span) ? displayStep / span * Usable() : 0.0;
}

std::optional<TickStep> DragScaleModel::ChooseStep(const std::function<double(const TickStep&)>& minSpacing) const {
  const double lo = ToDisplay(interval.min), hi = ToDisplay(interval.max);
  const double span = std::fabs(hi - lo);
  if (!(span > 0.0) || !std::isfinite(span)) return std::nullopt;
  // Start at the decade whose step is about one pixel wide.
  const int first = static_cast<int>(std::floor(std::log10(span / Usable()))) - 1;
  for (int exponent = first; exponent < first + kStepSearchDecades; ++exponent) {
    for (int mantissa : kMantissas) {
      const TickStep step{mantissa, exponent};
      const double value = step.Value();
      if (!(value > 0.0) || !std::isfinite(value)) continue;
      // The required spacing is asked for per step, since it may vary with the step. For a span of
      // 10 over 200 pixels and a required 30, step 1 gives 20 pixels and fails, while step 2 gives
      // 40 and is taken.
      if (PixelSpacing(value) >= minSpacing(step)) return step;
    }
  }
  return std::nullopt;
}

std::vector<double> DragScaleModel::TickValues(double displayStep) const {
  std::vector<double> values;
  double lo = ToDisplay(interval.min), hi = ToDisplay(interval.max);
  if (lo > hi) std::swap(lo, hi);
  if (!(displayStep > 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) return values;
  const double firstIndex = std::ceil(lo / displayStep), lastIndex = std::floor(hi / displayStep);
  // Too many ticks give an empty list, not a shortened one.
  if (!(lastIndex - firstIndex < kMaxTicks)) return values;
  for (double k = firstIndex; k <= lastIndex; k += 1.0) {
    // Multiplying the index avoids the drift of repeated addition. The zero case also replaces a
    // negative zero, which ceil can return for a small negative lower end.
    const double display = k == 0.0 ? 0.0 : k * displayStep;
    values.push_back(FromDisplay(display));
  }
  // A negative conversion scale makes ascending display values descend in data units.
  if (conversionScale < 0.0) std::reverse(values.begin(), values.end());
  return values;
}

DragKind DragScaleModel::KindAt(double pixel) const {
  const double zone = length_ * kZoomZone;
  const bool nearStart = pixel < zone, nearEnd = pixel >= length_ - zone;
  if (!nearStart && !nearEnd) return DragKind::Scroll;
  // The start end is min on a horizontal strip and max on a vertical one.
  return nearStart == horizontal_ ? DragKind::ZoomMinEnd : DragKind::ZoomMaxEnd;
}

ScaleInterval DragScaleModel::Clamped(ScaleInterval proposed) const {
  proposed.max = std::min(proposed.max, limitMax);
  proposed.min = std::max(proposed.min, limitMin);
  // An interval wholly outside the limits comes out inverted here and is replaced by the full
  // limits: 120 to 150 within 0 to 100 gives 0 to 100.
  if (proposed.max < proposed.min) proposed = {limitMax, limitMin};
  return proposed;
}

ScaleInterval DragScaleModel::Dragged(DragKind kind, const ScaleInterval& start, double startPixel,
                                      double pixel) const {
  // The copy converts pixels with the interval from the start of the drag, so the result depends
  // on the start and the current pointer, not on intermediate moves.
  DragScaleModel at = *this;
  at.interval = start;
  if (kind == DragKind::Scroll) {
    const double delta = at.ValueAt(pixel) - at.ValueAt(startPixel);
    // Subtracting keeps the grabbed value under the pointer: at 20 pixels per unit, moving 40
    // pixels right turns 0 to 10 into -2 to 8.
    ScaleInterval moved{Finite(start.max - delta), Finite(start.min - delta)};
    const double halfSpan = moved.max / 2.0 - moved.min / 2.0;
    if (halfSpan > limitMax / 2.0 - limitMin / 2.0) return {limitMax, limitMin};
    // Hitting a limit shifts both ends, which preserves the span; the check above has already
    // dealt with spans too wide to fit.
    if (moved.min < limitMin) moved = {Finite(moved.max + (limitMin - moved.min)), limitMin};
    if (moved.max > limitMax) moved = {limitMax, Finite(moved.min - (moved.max - limitMax))};
    return moved;
  }
  if (kind != DragKind::ZoomMinEnd && kind != DragKind::ZoomMaxEnd) return start;
  const bool movingMin = kind == DragKind::ZoomMinEnd;
  const double fixed = movingMin ? start.max : start.min;
  const double moving = movingMin ? start.min : start.max;
  const double fixedPixel = at.PixelOf(fixed), movingPixel = at.PixelOf(moving);
  const double grabbed = at.ValueAt(startPixel);
  // The pointer stays on the side where the press was, at least kZoomKeepAway from the fixed end.
  const double side = startPixel >= fixedPixel ? 1.0 : -1.0;
  const double pointer = side > 0 ? std::max(pixel, fixedPixel + kZoomKeepAway)
                                  : std::min(pixel, fixedPixel - kZoomKeepAway);
  // Solves for the moving end that puts the grabbed value under the pointer. With 0 to 10 on 200
  // pixels and no inset, pressing at 160 grabs 8; dragging to 100 gives 200 x 8 / 100 = 16.
  double end = fixed + (movingPixel - fixedPixel) * ((grabbed - fixed) / (pointer - fixedPixel));
  if (!std::isfinite(end) || (movingMin ? end >= fixed : end <= fixed)) return start;
  if (std::fabs(end - fixed) < minSpan) end = movingMin ? fixed - minSpan : fixed + minSpan;
  // Limits are applied after the minimum span, so they take precedence over it.
  end = movingMin ? std::max(end, limitMin) : std::min(end, limitMax);
  return movingMin ? ScaleInterval{fixed, end} : ScaleInterval{end, fixed};
}

}  // namespace ZefStandIn
