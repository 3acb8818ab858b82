#include "platform/kymora/interactive/PageShrinking.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Kymora {

namespace {

// What one pixel of the smaller picture takes along one direction: the page's pixels it
// covers from first on, each with its share of the pixel.
struct Cover {
  int first = 0;
  std::vector<float> shares;
};

// The covers of `to` pixels over `from` page pixels: pixel i covers [i, i + 1) * from / to.
std::vector<Cover> Covers(int from, int to) {
  std::vector<Cover> covers(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double start = i * step, end = std::min<double>(from, (i + 1) * step);
    Cover& cover = covers[static_cast<size_t>(i)];
    cover.first = static_cast<int>(start);
    for (int p = cover.first; p < from && p < end; ++p)
      cover.shares.push_back(static_cast<float>((std::min<double>(p + 1, end) - std::max<double>(p, start)) / step));
  }
  return covers;
}

}  // namespace

std::vector<uint32_t> ShrinkByAveraging(const uint32_t* pixels, int width, int height, int toWidth, int toHeight) {
  if (!pixels || width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0 || toWidth > width || toHeight > height)
    throw std::invalid_argument("ShrinkByAveraging: the sizes do not fit");
  const std::vector<Cover> across = Covers(width, toWidth), down = Covers(height, toHeight);
  // Each page row shrunk across first (blue, green, red of every new column), then the rows
  // each new row covers summed by their shares.
  std::vector<float> sum(static_cast<size_t>(toWidth) * 3);
  std::vector<uint32_t> shrunk(static_cast<size_t>(toWidth) * toHeight);
  for (int y = 0; y < toHeight; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const Cover& rows = down[static_cast<size_t>(y)];
    for (size_t r = 0; r < rows.shares.size(); ++r) {
      const uint32_t* source = pixels + static_cast<size_t>(rows.first + r) * width;
      for (int x = 0; x < toWidth; ++x) {
        const Cover& columns = across[static_cast<size_t>(x)];
        float blue = 0, green = 0, red = 0;
        for (size_t c = 0; c < columns.shares.size(); ++c) {
          const uint32_t pixel = source[columns.first + c];
          const float share = columns.shares[c];
          blue += share * (pixel & 0xFF);
          green += share * ((pixel >> 8) & 0xFF);
          red += share * ((pixel >> 16) & 0xFF);
        }
        float* out = &sum[static_cast<size_t>(x) * 3];
        out[0] += rows.shares[r] * blue;
        out[1] += rows.shares[r] * green;
        out[2] += rows.shares[r] * red;
      }
    }
    for (int x = 0; x < toWidth; ++x) {
      const float* in = &sum[static_cast<size_t>(x) * 3];
      const auto channel = [](float value) {
        return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L));
      };
      shrunk[static_cast<size_t>(y) * toWidth + x] = channel(in[0]) | channel(in[1]) << 8 | channel(in[2]) << 16;
    }
  }
  return shrunk;
}

}  // namespace Kymora
