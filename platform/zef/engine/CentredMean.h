#pragma once
// The running centred mean behind the host function SmoothSec, fed in batches. Plain C++.
//
// Output p is the mean of the finite inputs in [p - half, p + half], the window shrinking at
// the record's edges (before sample 0 and after the input's end); a NaN input gives a NaN
// output, so gaps stay gaps. Output p is ready once input p + half has come, or the input
// has ended. One pass: every input is added to the window once and removed once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZefStandIn::Engine {

class CentredMean {
 public:
  explicit CentredMean(int64_t half) : half_(half < 0 ? 0 : half) {}

  int64_t Half() const { return half_; }
  // Starts again with output `first`; the input must then come from FirstInput(first) on.
  void Restart(int64_t first);
  // Where the input must start for output `first`.
  int64_t FirstInput(int64_t first) const { return first - half_ > 0 ? first - half_ : 0; }
  // The next inputs, contiguous with those before.
  void Feed(const float* samples, int64_t count);
  // The input ends after what was fed.
  void End() { ended_ = true; }
  bool Ended() const { return ended_; }
  // The next output, and how many are ready from it.
  int64_t Position() const { return position_; }
  int64_t Ready() const;
  int64_t InputEnd() const { return bufferStart_ + static_cast<int64_t>(buffer_.size()); }
  // Writes up to count ready outputs (out may be null to pass over them); the number written.
  int64_t Produce(float* out, int64_t count);

 private:
  // Inputs kept left of the window before the buffer is compacted, and removed from the
  // running sum before it is summed afresh.
  static constexpr int64_t kCompactAfter = 1 << 16;

  float At(int64_t index) const { return buffer_[static_cast<std::size_t>(index - bufferStart_)]; }
  void Add(int64_t index);
  void Remove(int64_t index);
  void Resum();

  int64_t half_;
  std::vector<float> buffer_;
  int64_t bufferStart_ = 0;  // index of buffer_[0]
  int64_t position_ = 0;     // the next output
  int64_t left_ = 0, right_ = 0;  // the window summed: inputs [left_, right_)
  double sum_ = 0;
  int64_t finite_ = 0;
  int64_t removed_ = 0;  // inputs removed since the window was last summed afresh
  bool ended_ = false;
};

}  // namespace ZefStandIn::Engine
