#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::FitResult;

namespace {

int SquaredDistance(const std::uint8_t* p, const std::uint8_t* q) {
  const int b = p[0] - q[0];
  const int g = p[1] - q[1];
  const int r = p[2] - q[2];
  return r * r + g * g + b * b;
}

}  // namespace

void EdgeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t threshold,
               ThreadPolicy threads, FrameBuffer& result) {
  const auto size = CheckedPictureSize(source, header, "EdgeFrame");
  FitResult(result, size);
  // sqrt(d) >= threshold is d >= threshold^2 for a threshold of 1 or more, and always holds
  // for a threshold of 0 or less. The squared threshold is kept wide: 442^2 already exceeds
  // every distance, and larger thresholds must not wrap.
  const std::int64_t limit = threshold <= 0 ? 0 : std::int64_t{threshold} * std::int64_t{threshold};
  const int w = size.width;
  const int h = size.height;
  const int team = threads.ThreadsFor(result.size_bytes());
#pragma omp parallel for schedule(dynamic, 16) num_threads(team)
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
      const int below_edge = SquaredDistance(p, below + 3 * x) >= limit;
      const int right_edge = SquaredDistance(p, p + 3) >= limit;
      const bool edge = (below_edge | right_edge) != 0;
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
}

FrameBuffer EdgeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t threshold,
                      ThreadPolicy threads) {
  FrameBuffer result;
  EdgeFrame(source, header, threshold, threads, result);
  return result;
}

void GrayFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t lift,
               ThreadPolicy threads, FrameBuffer& result) {
  const auto size = CheckedPictureSize(source, header, "GrayFrame");
  // The level for every sum of blue, green and red (0 to 765): the rounded mean plus the
  // lift, 255 at and above 255. Callers lift by 0 or more; a level below 0 would give 0.
  // Each entry holds its level in all four bytes, ready to be stored as a pixel.
  std::array<std::uint32_t, 766> level{};
  for (int sum = 0; sum <= 765; ++sum) {
    const std::int64_t v = RoundHalfEvenQuotient(sum, 3) + lift;
    const auto byte = static_cast<std::uint32_t>(v >= 255 ? 255 : v < 0 ? 0 : v);
    level[static_cast<std::size_t>(sum)] = byte * 0x01010101u;
  }
  FitResult(result, size);
  const int w = size.width;
  const int team = threads.ThreadsFor(result.size_bytes());
#pragma omp parallel for schedule(static) num_threads(team)
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* in = source.row(y);
    std::uint8_t* out = result.row(y);
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four pixels are twelve bytes: three 32-bit words in, three out.
      for (; x + 4 <= w; x += 4) {
        std::uint32_t a, b, c;
        std::memcpy(&a, in + 3 * x, 4);
        std::memcpy(&b, in + 3 * x + 4, 4);
        std::memcpy(&c, in + 3 * x + 8, 4);
        const std::uint32_t g0 = level[(a & 0xFF) + (a >> 8 & 0xFF) + (a >> 16 & 0xFF)];
        const std::uint32_t g1 = level[(a >> 24) + (b & 0xFF) + (b >> 8 & 0xFF)];
        const std::uint32_t g2 = level[(b >> 16 & 0xFF) + (b >> 24) + (c & 0xFF)];
        const std::uint32_t g3 = level[(c >> 8 & 0xFF) + (c >> 16 & 0xFF) + (c >> 24)];
        a = (g0 & 0xFFFFFF) | (g1 << 24);
        b = (g1 & 0xFFFF) | (g2 << 16);
        c = (g2 & 0xFF) | (g3 << 8);
        std::memcpy(out + 3 * x, &a, 4);
        std::memcpy(out + 3 * x + 4, &b, 4);
        std::memcpy(out + 3 * x + 8, &c, 4);
      }
    }
    for (; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>(
          level[static_cast<std::size_t>(in[3 * x] + in[3 * x + 1] + in[3 * x + 2])]);
      out[3 * x] = v;
      out[3 * x + 1] = v;
      out[3 * x + 2] = v;
    }
  }
}

FrameBuffer GrayFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t lift,
                      ThreadPolicy threads) {
  FrameBuffer result;
  GrayFrame(source, header, lift, threads, result);
  return result;
}

}  // namespace aviedit
