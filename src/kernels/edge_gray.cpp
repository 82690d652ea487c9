#include <array>
#include <cstdint>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::ThreadsFor;

namespace {

int SquaredDistance(const std::uint8_t* p, const std::uint8_t* q) {
  const int b = p[0] - q[0];
  const int g = p[1] - q[1];
  const int r = p[2] - q[2];
  return r * r + g * g + b * b;
}

}  // namespace

FrameBuffer EdgeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t threshold) {
  const auto size = CheckedPictureSize(source, header, "EdgeFrame");
  FrameBuffer result(size.width, size.height);
  // sqrt(d) >= threshold is d >= threshold^2 for a threshold of 1 or more, and always holds
  // for a threshold of 0 or less. The squared threshold is kept wide: 442^2 already exceeds
  // every distance, and larger thresholds must not wrap.
  const std::int64_t limit = threshold <= 0 ? 0 : std::int64_t{threshold} * std::int64_t{threshold};
  const int w = size.width;
  const int h = size.height;
#pragma omp parallel for schedule(static) num_threads(ThreadsFor(result.size_bytes()))
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = source.row(y);
    // The bottom row has no pixel below: it is compared with itself (distance 0), and so
    // is the rightmost column with the pixel to its right.
    const std::uint8_t* below = y + 1 < h ? source.row(y + 1) : row;
    std::uint8_t* out = result.row(y);
    // Both distances are taken without a branch: the second one only matters when the
    // first is below the threshold, and taking it anyway changes no result.
    for (int x = 0; x + 1 < w; ++x) {
      const std::uint8_t* p = row + 3 * x;
      const bool edge =
          (SquaredDistance(p, below + 3 * x) >= limit) | (SquaredDistance(p, p + 3) >= limit);
      const std::uint8_t v = edge ? 255 : 0;
      out[3 * x] = v;
      out[3 * x + 1] = v;
      out[3 * x + 2] = v;
    }
    if (w > 0) {
      const int x = w - 1;
      const bool edge = SquaredDistance(row + 3 * x, below + 3 * x) >= limit;
      const std::uint8_t v = edge ? 255 : 0;
      out[3 * x] = v;
      out[3 * x + 1] = v;
      out[3 * x + 2] = v;
    }
  }
  return result;
}

FrameBuffer GrayFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t lift) {
  const auto size = CheckedPictureSize(source, header, "GrayFrame");
  // The level for every sum of blue, green and red (0 to 765): the rounded mean plus the
  // lift, 255 at and above 255. Callers lift by 0 or more; a level below 0 would give 0.
  std::array<std::uint8_t, 766> level{};
  for (int sum = 0; sum <= 765; ++sum) {
    const std::int64_t v = RoundHalfEvenQuotient(sum, 3) + lift;
    level[static_cast<std::size_t>(sum)] = static_cast<std::uint8_t>(v >= 255 ? 255
                                                                     : v < 0  ? 0
                                                                              : v);
  }
  FrameBuffer result(size.width, size.height);
  const int w = size.width;
#pragma omp parallel for schedule(static) num_threads(ThreadsFor(result.size_bytes()))
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* in = source.row(y);
    std::uint8_t* out = result.row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v =
          level[static_cast<std::size_t>(in[3 * x] + in[3 * x + 1] + in[3 * x + 2])];
      out[3 * x] = v;
      out[3 * x + 1] = v;
      out[3 * x + 2] = v;
    }
  }
  return result;
}

}  // namespace aviedit
