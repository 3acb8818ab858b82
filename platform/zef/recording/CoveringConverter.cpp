#include "platform/zef/recording/CoveringConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/zef/recording/RecordingData.h"

namespace ZefStandIn::Rec {

double LargestMagnitude(const std::vector<float>& samples, double largest) {
  for (float value : samples)
    if (std::isfinite(value)) largest = std::max(largest, std::fabs(static_cast<double>(value)));
  return largest;
}

double CoveringConverterStep(double largestMagnitude) {
  const double largest = largestMagnitude > 0 ? largestMagnitude : 1;
  const double least = 2 * largest / kConverterStepsEachSide;
  // m x 10^e as the double nearest to it: a whole power of ten, exact up to 10^22, divides
  // or multiplies m.
  const auto step = [](double mantissa, int exponent) {
    double power = 1;
    for (int i = 0; i < std::abs(exponent); ++i) power *= 10;
    return exponent < 0 ? mantissa / power : mantissa * power;
  };
  for (int exponent = static_cast<int>(std::floor(std::log10(least)));; ++exponent)
    for (double mantissa : {1.0, 2.0, 5.0})
      if (step(mantissa, exponent) >= least) return step(mantissa, exponent);
}

}  // namespace ZefStandIn::Rec
