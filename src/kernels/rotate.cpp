#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/rotate_offsets.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::FindOffsets;
using kernel_detail::FitResult;
using kernel_detail::RotateLimits;
using kernel_detail::RoundHalfEvenOfSum;

namespace {

// The result is made in tiles of kTile x kTile pixels: the source pixels that one tile
// reads lie close together, whatever the angle, so they stay in the cache while the tile
// is made. Each row band of tiles is one task.
constexpr int kTile = 32;

// An integer times c or s, formed in extended precision and held as a double.
double HeldProduct(std::int64_t d, double factor) {
  return static_cast<double>(static_cast<long double>(d) * static_cast<long double>(factor));
}

// c = cos(-angle) and s = sin(-angle), computed in extended precision and held as doubles,
// and their products with dx = x - cx for every column x.
struct Turn {
  Turn(int width, std::int32_t cx, double angle)
      : c(static_cast<double>(std::cos(-static_cast<long double>(angle)))),
        s(static_cast<double>(std::sin(-static_cast<long double>(angle)))),
        column_c(static_cast<std::size_t>(width)),
        column_s(static_cast<std::size_t>(width)) {
    for (int x = 0; x < width; ++x) {
      const std::int64_t dx = std::int64_t{x} - cx;
      column_c[static_cast<std::size_t>(x)] = HeldProduct(dx, c);
      column_s[static_cast<std::size_t>(x)] = HeldProduct(dx, s);
    }
  }

  double c;
  double s;
  std::vector<double> column_c;
  std::vector<double> column_s;
};

// The scalar rule for one pixel, exact for every sum: sx = round(dx * c - dy * s) + cx and
// sy = round(dx * s + dy * c) + cy from the held products; a position outside the picture,
// or a sum that is no number, takes source pixel (0, 0); sy is only formed when sx lands
// inside.
[[gnu::noinline]] const std::uint8_t* SourcePixel(const FrameBuffer& source, double column_c,
                                                  double minus_row_s, double column_s, double row_c,
                                                  std::int32_t cx, std::int32_t cy) {
  const auto rx = RoundHalfEvenOfSum(column_c, minus_row_s);
  const std::int64_t sx = rx ? *rx + cx : -1;
  if (sx >= 0 && sx < source.width()) {
    const auto ry = RoundHalfEvenOfSum(column_s, row_c);
    const std::int64_t sy = ry ? *ry + cy : -1;
    if (sy >= 0 && sy < source.height()) {
      return source.pixel(static_cast<int>(sx), static_cast<int>(sy));
    }
  }
  return source.pixel(0, 0);
}

}  // namespace

// The products with dx = x - cx depend only on the column and those with dy = y - cy only
// on the row; they are the same doubles as the per-pixel products, and -(dy * s) is exactly
// the negated double, so the sums below are the per-pixel ones.
//
// Each run of a tile's row is done in two passes. The first finds, for every pixel at once
// (a loop the compiler turns into vector code), the source pixel's byte offset wherever
// both sums lie clearly away from a half: there the double sum and the extended one round
// to the same integer, the one nearest the double sum (see RoundHalfEvenOfSum). Adding and
// taking away 1.5 x 2^52 gives an integer r within one of a sum d, and |d - r| below a half
// less 2^-20 says both that r is the nearest integer and that d is clear of a half. Every
// other pixel (a sum near a half, beyond 2^24 or no number) is marked and the second pass,
// which copies the pixels, takes it by the scalar rule.
void RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx, std::int32_t cy,
                 double angle, ThreadPolicy threads, FrameBuffer& result) {
  const auto size = CheckedPictureSize(source, header, "RotateFrame");
  const int w = size.width;
  const int h = size.height;
  FitResult(result, size);
  if (w == 0 || h == 0) return;
  const Turn turn(w, cx, angle);
  const double* column_c = turn.column_c.data();
  const double* column_s = turn.column_s.data();
  const std::uint8_t* corner = source.pixel(0, 0);
  const RotateLimits limits{static_cast<double>(w), static_cast<double>(h), static_cast<double>(cx),
                            static_cast<double>(cy)};
  const int bands = (h + kTile - 1) / kTile;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads.ThreadsFor(result.size_bytes()))
  for (int band = 0; band < bands; ++band) {
    const int y_end = std::min(h, (band + 1) * kTile);
    std::int32_t offsets[kTile];
    for (int x0 = 0; x0 < w; x0 += kTile) {
      const int run = std::min(w - x0, kTile);
      const double* cc = column_c + x0;
      const double* cs = column_s + x0;
      for (int y = band * kTile; y < y_end; ++y) {
        const std::int64_t dy = std::int64_t{y} - cy;
        const double minus_row_s = -HeldProduct(dy, turn.s);
        const double row_c = HeldProduct(dy, turn.c);
        FindOffsets(cc, cs, run, minus_row_s, row_c, limits, offsets);
        std::uint8_t* out = result.row(y) + 3 * static_cast<std::size_t>(x0);
        for (int i = 0; i < run; ++i) {
          const std::int32_t offset = offsets[i];
          const std::uint8_t* from =
              offset >= 0 ? corner + offset
                          : SourcePixel(source, cc[i], minus_row_s, cs[i], row_c, cx, cy);
          out[3 * i] = from[0];
          out[3 * i + 1] = from[1];
          out[3 * i + 2] = from[2];
        }
      }
    }
  }
}

FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx,
                        std::int32_t cy, double angle, ThreadPolicy threads) {
  FrameBuffer result;
  RotateFrame(source, header, cx, cy, angle, threads, result);
  return result;
}

}  // namespace aviedit
