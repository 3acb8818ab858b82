#pragma once
// The horizontal scale of a record map, n/d samples per pixel column, and its exact integer
// arithmetic: the sample q counted from the recording's start lies in column floor(q d / n),
// and column p begins with sample ceil(p n / d). Both are computed in 64-bit integers without
// overflow for every scale whose n x d stays below 2^62 (Valid), so that positions never
// drift with the length of the data; an answer beyond 64 bits (a long recording at a very
// large zoom) is INT64_MAX. Plain C++: also built natively under the sanitizers.
#include <cstdint>
#include <limits>

namespace ZefStandIn {

struct ColumnScale {
  int64_t numerator = 10;
  int64_t denominator = 1;

  // Positive terms whose product stays below 2^62.
  static bool Valid(int64_t n, int64_t d) { return n > 0 && d > 0 && n <= (int64_t(1) << 62) / d; }

  // floor(q d / n) for q >= 0 (0 for a negative q).
  int64_t ColumnOf(int64_t q) const {
    if (q <= 0) return 0;
    return WholeAndPart(q / numerator, denominator, (q % numerator) * denominator / numerator);
  }
  // ceil(p n / d) for p >= 0 (0 for a negative p).
  int64_t FirstSampleOf(int64_t p) const {
    if (p <= 0) return 0;
    return WholeAndPart(p / denominator, numerator, ((p % denominator) * numerator + denominator - 1) / denominator);
  }
  // The fractional column of a fractional sample position.
  double ColumnOf(double q) const {
    return q * static_cast<double>(denominator) / static_cast<double>(numerator);
  }
  double SamplesPerColumn() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }

 private:
  // whole x factor + part (all >= 0, part below n x d), or INT64_MAX where that is larger.
  static int64_t WholeAndPart(int64_t whole, int64_t factor, int64_t part) {
    const int64_t most = std::numeric_limits<int64_t>::max();
    return whole > (most - part) / factor ? most : whole * factor + part;
  }
};

}  // namespace ZefStandIn
