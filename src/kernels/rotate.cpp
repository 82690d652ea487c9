#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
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

// sx = round(dx * c - dy * s) + cx and sy = round(dx * s + dy * c) + cy, each product held
// as a double, with c = cos(-angle) and s = sin(-angle) computed in extended precision and
// held as doubles. The products with dx depend only on the column and those with dy only
// on the row; they are the same doubles as the per-pixel products, and -(dy * s) is
// exactly the negated double, so the sums that TurnRow forms are the per-pixel ones.
class Rotation {
 public:
  Rotation(const FrameBuffer& source, std::int32_t cx, std::int32_t cy, double angle)
      : source_(source), w_(source.width()), h_(source.height()), cx_(cx), cy_(cy) {
    const long double turn = -static_cast<long double>(angle);
    c_ = static_cast<double>(std::cos(turn));
    s_ = static_cast<double>(std::sin(turn));
    column_c_.resize(static_cast<std::size_t>(w_));
    column_s_.resize(static_cast<std::size_t>(w_));
    for (int x = 0; x < w_; ++x) {
      const std::int64_t dx = std::int64_t{x} - cx;
      column_c_[static_cast<std::size_t>(x)] = HeldProduct(dx, c_);
      column_s_[static_cast<std::size_t>(x)] = HeldProduct(dx, s_);
    }
  }

  // The tiles of row band `band`, left to right.
  void TurnBand(int band, FrameBuffer& result) const {
    const int y_end = std::min(h_, (band + 1) * kTile);
    for (int x0 = 0; x0 < w_; x0 += kTile) {
      const int x_end = std::min(w_, x0 + kTile);
      for (int y = band * kTile; y < y_end; ++y) TurnRow(y, x0, x_end, result.row(y));
    }
  }

 private:
  // Result pixels x_begin .. x_end - 1 of row y; positions outside the picture take source
  // pixel (0, 0). The members are copied into locals first: the byte stores may alias
  // anything, and the loop must not reload them on every step.
  void TurnRow(int y, int x_begin, int x_end, std::uint8_t* out) const {
    const std::int64_t dy = std::int64_t{y} - cy_;
    const double minus_row_s = -HeldProduct(dy, s_);
    const double row_c = HeldProduct(dy, c_);
    const double* column_c = column_c_.data();
    const double* column_s = column_s_.data();
    const FrameBuffer& source = source_;
    const std::uint8_t* corner = source.pixel(0, 0);
    const Bounds bounds{cx_, cy_, w_, h_};
    for (int x = x_begin; x < x_end; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const auto from = SourcePosition(column_c[i], minus_row_s, column_s[i], row_c, bounds);
      const std::uint8_t* pixel = from ? source.pixel(from->x, from->y) : corner;
      out[3 * x] = pixel[0];
      out[3 * x + 1] = pixel[1];
      out[3 * x + 2] = pixel[2];
    }
  }

  struct Bounds {
    std::int32_t cx, cy;
    int w, h;
  };
  struct Position {
    int x, y;
  };

  // (round(u_column + u_row) + cx, round(v_column + v_row) + cy), or nothing when that lies
  // outside the picture. The second sum is only formed when the first lands inside.
  static std::optional<Position> SourcePosition(double u_column, double u_row, double v_column,
                                                double v_row, Bounds b) {
    const auto rx = RoundHalfEvenOfSum(u_column, u_row);
    if (!rx) return std::nullopt;
    const std::int64_t sx = *rx + b.cx;
    if (sx < 0 || sx >= b.w) return std::nullopt;
    const auto ry = RoundHalfEvenOfSum(v_column, v_row);
    if (!ry) return std::nullopt;
    const std::int64_t sy = *ry + b.cy;
    if (sy < 0 || sy >= b.h) return std::nullopt;
    return Position{static_cast<int>(sx), static_cast<int>(sy)};
  }

  const FrameBuffer& source_;
  int w_;
  int h_;
  std::int32_t cx_;
  std::int32_t cy_;
  double c_ = 0;
  double s_ = 0;
  std::vector<double> column_c_;
  std::vector<double> column_s_;
};

}  // namespace

FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx,
                        std::int32_t cy, double angle, ThreadPolicy threads) {
  const auto size = CheckedPictureSize(source, header, "RotateFrame");
  FrameBuffer result(size.width, size.height);
  if (size.width == 0 || size.height == 0) return result;
  const Rotation rotation(source, cx, cy, angle);
  const int bands = (size.height + kTile - 1) / kTile;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads.ThreadsFor(result.size_bytes()))
  for (int band = 0; band < bands; ++band) rotation.TurnBand(band, result);
  return result;
}

}  // namespace aviedit
