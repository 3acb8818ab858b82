#pragma once
// A page's pixels made smaller by averaging: each pixel of the smaller picture is the mean
// colour of the area of the page it covers, the page's pixels that it covers in part counting
// by the part. A thin line or a small dot of a text stays there, lighter, where dropping
// rows and columns (as stretching by whole pixels does) would lose it: a 9 would read as a 3
// and a decimal point would go.
#include <cstdint>
#include <vector>

namespace Kymora {

// pixels: width x height, 32 bits each (blue, green, red, unused), top row first; the
// result toWidth x toHeight the same way. The smaller size must not exceed the page's.
std::vector<uint32_t> ShrinkByAveraging(const uint32_t* pixels, int width, int height, int toWidth, int toHeight);

}  // namespace Kymora
