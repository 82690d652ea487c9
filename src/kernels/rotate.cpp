#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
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

}  // namespace

// sx = round(dx * c - dy * s) + cx and sy = round(dx * s + dy * c) + cy, each product held
// as a double. The products with dx depend only on the column and those with dy only on the
// row; they are the same doubles as the per-pixel products, and -(dy * s) is exactly the
// negated double, so the sums below are the per-pixel ones. A position outside the picture,
// or a sum that is no number, takes source pixel (0, 0); sy is only formed when sx lands
// inside. (One loop nest on purpose: split into functions, the same steps ran a fifth
// slower on 1920 x 1080 frames.)
FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx,
                        std::int32_t cy, double angle, ThreadPolicy threads) {
  const auto size = CheckedPictureSize(source, header, "RotateFrame");
  const int w = size.width;
  const int h = size.height;
  FrameBuffer result(w, h);
  if (w == 0 || h == 0) return result;
  const Turn turn(w, cx, angle);
  const double* column_c = turn.column_c.data();
  const double* column_s = turn.column_s.data();
  const std::uint8_t* corner = source.pixel(0, 0);
  const int bands = (h + kTile - 1) / kTile;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads.ThreadsFor(result.size_bytes()))
  for (int band = 0; band < bands; ++band) {
    const int y_end = std::min(h, (band + 1) * kTile);
    for (int x0 = 0; x0 < w; x0 += kTile) {
      const int x_end = std::min(w, x0 + kTile);
      for (int y = band * kTile; y < y_end; ++y) {
        const std::int64_t dy = std::int64_t{y} - cy;
        const double minus_row_s = -HeldProduct(dy, turn.s);
        const double row_c = HeldProduct(dy, turn.c);
        std::uint8_t* out = result.row(y);
        for (int x = x0; x < x_end; ++x) {
          const auto i = static_cast<std::size_t>(x);
          const std::uint8_t* from = corner;
          const auto rx = RoundHalfEvenOfSum(column_c[i], minus_row_s);
          const std::int64_t sx = rx ? *rx + cx : -1;
          if (sx >= 0 && sx < w) {
            const auto ry = RoundHalfEvenOfSum(column_s[i], row_c);
            const std::int64_t sy = ry ? *ry + cy : -1;
            if (sy >= 0 && sy < h) from = source.pixel(static_cast<int>(sx), static_cast<int>(sy));
          }
          out[3 * x] = from[0];
          out[3 * x + 1] = from[1];
          out[3 * x + 2] = from[2];
        }
      }
    }
  }
  return result;
}

}  // namespace aviedit
