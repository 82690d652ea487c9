#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::ThreadsFor;

namespace {

// An integer times c or s, formed in extended precision and held as a double.
double HeldProduct(std::int64_t d, double factor) {
  return static_cast<double>(static_cast<long double>(d) * static_cast<long double>(factor));
}

}  // namespace

FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx,
                        std::int32_t cy, double angle) {
  const auto size = CheckedPictureSize(source, header, "RotateFrame");
  const int w = size.width;
  const int h = size.height;
  FrameBuffer result(w, h);
  if (w == 0 || h == 0) return result;

  // c = cos(-angle) and s = sin(-angle), computed in extended precision, held as doubles.
  const long double turn = -static_cast<long double>(angle);
  const double c = static_cast<double>(std::cos(turn));
  const double s = static_cast<double>(std::sin(turn));

  // sx = round(dx * c - dy * s) + cx and sy = round(dx * s + dy * c) + cy, each product
  // held as a double. The products with dx depend only on the column and those with dy only
  // on the row; they are the same doubles as the per-pixel products, and -(dy * s) is
  // exactly the negated double, so the sums below are the per-pixel ones.
  std::vector<double> column_c(static_cast<std::size_t>(w));
  std::vector<double> column_s(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    const std::int64_t dx = std::int64_t{x} - cx;
    column_c[static_cast<std::size_t>(x)] = HeldProduct(dx, c);
    column_s[static_cast<std::size_t>(x)] = HeldProduct(dx, s);
  }
  const std::uint8_t* corner = source.pixel(0, 0);

  // The result is made in tiles of kTile x kTile pixels: the source pixels that one tile
  // reads lie close together, whatever the angle, so they stay in the cache while the tile
  // is made. Each row band of tiles is one task.
  constexpr int kTile = 32;
  const int bands = (h + kTile - 1) / kTile;
#pragma omp parallel for schedule(dynamic, 1) num_threads(ThreadsFor(result.size_bytes()))
  for (int band = 0; band < bands; ++band) {
    const int y_end = std::min(h, (band + 1) * kTile);
    for (int x0 = 0; x0 < w; x0 += kTile) {
      const int x_end = std::min(w, x0 + kTile);
      for (int y = band * kTile; y < y_end; ++y) {
        const std::int64_t dy = std::int64_t{y} - cy;
        const double minus_row_s = -HeldProduct(dy, s);
        const double row_c = HeldProduct(dy, c);
        std::uint8_t* out = result.row(y);
        for (int x = x0; x < x_end; ++x) {
          const std::uint8_t* from = corner;
          const auto rx =
              kernel_detail::RoundHalfEvenOfSum(column_c[static_cast<std::size_t>(x)], minus_row_s);
          if (rx) {
            const std::int64_t sx = *rx + cx;
            if (sx >= 0 && sx < w) {
              const auto ry =
                  kernel_detail::RoundHalfEvenOfSum(column_s[static_cast<std::size_t>(x)], row_c);
              if (ry) {
                const std::int64_t sy = *ry + cy;
                if (sy >= 0 && sy < h) {
                  from = source.pixel(static_cast<int>(sx), static_cast<int>(sy));
                }
              }
            }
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
