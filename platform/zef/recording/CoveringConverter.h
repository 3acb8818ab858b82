#pragma once
// The converter a channel gets where nothing states one (a text column, a channel the host
// adds): no offset, and steps the smallest of 1, 2 or 5 times a power of ten that let its
// kConverterStepsEachSide steps either side of zero hold twice the channel's largest
// magnitude, so that a height or a range set over its values fits with room to spare; a
// channel of 1 at most where every value is 0 or a gap.
#include <vector>

namespace ZefStandIn::Rec {

// The largest magnitude of the finite samples, or largest where none is larger: so that the
// samples of several records are taken one after the other.
double LargestMagnitude(const std::vector<float>& samples, double largest = 0);
// The converter step of a channel whose largest magnitude is this.
double CoveringConverterStep(double largestMagnitude);

}  // namespace ZefStandIn::Rec
