/*
 * Computes a running mean over a window centred on each position, reaching half_ inputs to both
 * sides and cut short at the ends of the input. After Restart, Feed appends samples and Produce
 * moves the window over them, adding inputs on the right and removing them on the left.
 */
#include "platform/zef/engine/CentredMean.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZefStandIn::Engine {

void CentredMean::Restart(int64_t first) {
  buffer_.clear();
  position_ = first < 0 ? 0 : first;
  bufferStart_ = FirstInput(position_);
  left_ = right_ = bufferStart_;
  sum_ = 0;
  finite_ = 0;
  removed_ = 0;
  ended_ = false;
}

void CentredMean::Feed(const float* samples, int64_t count) {
  if (count > 0) buffer_.insert(buffer_.end(), samples, samples + count);
}

int64_t CentredMean::Ready() const {
  // Until the input has ended, an output waits for the half_ inputs after it: with InputEnd() 10
  // and half_ 2, positions below 8 are ready.
  int64_t last = ended_ ? InputEnd() : InputEnd() - half_;
  return last > position_ ? last - position_ : 0;
}

void CentredMean::Add(int64_t index) {
  float x = At(index);
  // Non-finite samples stay out of sum and count, as in Remove; a NaN once added could never be
  // subtracted again.
  if (std::isfinite(x)) sum_ += x, ++finite_;
}

void CentredMean::Remove(int64_t index) {
  float x = At(index);
  if (std::isfinite(x)) sum_ -= x, --finite_;
}

// Sums the window afresh, so the running sum's rounding never builds up.
void CentredMean::Resum() {
  sum_ = 0;
  finite_ = 0;
  removed_ = 0;
  for (int64_t i = left_; i < right_; ++i) Add(i);
}

int64_t CentredMean::Produce(float* out, int64_t count) {
  int64_t n = std::min(count, Ready());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int64_t k = 0; k < n; ++k, ++position_) {
    int64_t wantLeft = std::max(bufferStart_, position_ - half_);
    int64_t wantRight = std::min(InputEnd(), position_ + half_ + 1);
    while (right_ < wantRight) Add(right_++);
    while (left_ < wantLeft) Remove(left_++), ++removed_;
    if (removed_ >= kCompactAfter) Resum();
    // A null out still moves the window and the position, which skips outputs.
    if (!out) continue;
    out[k] = std::isfinite(At(position_)) && finite_ > 0 ? static_cast<float>(sum_ / finite_) : nan;
  }
  // Drop the inputs left of the window once there are many.
  if (left_ - bufferStart_ > kCompactAfter) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(left_ - bufferStart_));
    bufferStart_ = left_;
  }
  return n;
}

}  // namespace ZefStandIn::Engine
