#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::FitResult;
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

// Added to a double below 2^51 and taken away again, it leaves an integer within one of it.
constexpr double kRoundingShift = 0x1.8p52;

// The picture's sides and the centre, as doubles for the offsets' arithmetic.
struct Limits {
  double width;
  double height;
  double cx;
  double cy;
};

// The byte offset of the source pixel of sums u and v, when both are clear of a half; -1
// otherwise. Whole numbers below 2^33, so every step here is exact.
std::int32_t OffsetOf(double u, double v, const Limits& limits) {
  const double ru = (u + kRoundingShift) - kRoundingShift;
  const double rv = (v + kRoundingShift) - kRoundingShift;
  const bool clear = std::fabs(u) < 0x1p24 && std::fabs(v) < 0x1p24 &&
                     0.5 - std::fabs(u - ru) > 0x1p-20 && 0.5 - std::fabs(v - rv) > 0x1p-20;
  if (!clear) return -1;
  const double sx = ru + limits.cx;
  const double sy = rv + limits.cy;
  const bool inside = sx >= 0 && sx < limits.width && sy >= 0 && sy < limits.height;
  return inside ? static_cast<std::int32_t>((sy * limits.width + sx) * 3) : 0;
}

// OffsetOf for the `run` pixels of one row of a tile: u = cc[i] + minus_row_s and
// v = cs[i] + row_c. Two at a time in vector registers where there are.
void FindOffsets(const double* cc, const double* cs, int run, double minus_row_s, double row_c,
                 const Limits& limits, std::int32_t* offsets) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d shift = _mm_set1_pd(kRoundingShift);
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d largest = _mm_set1_pd(0x1p24);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d margin = _mm_set1_pd(0x1p-20);
  const __m128d zero = _mm_setzero_pd();
  const __m128d width = _mm_set1_pd(limits.width);
  const __m128d height = _mm_set1_pd(limits.height);
  const __m128d centre_x = _mm_set1_pd(limits.cx);
  const __m128d centre_y = _mm_set1_pd(limits.cy);
  const __m128d three = _mm_set1_pd(3.0);
  const __m128d row_u = _mm_set1_pd(minus_row_s);
  const __m128d row_v = _mm_set1_pd(row_c);
  const __m128i none = _mm_set1_epi32(-1);
  for (; i + 2 <= run; i += 2) {
    const __m128d u = _mm_add_pd(_mm_loadu_pd(cc + i), row_u);
    const __m128d v = _mm_add_pd(_mm_loadu_pd(cs + i), row_v);
    const __m128d ru = _mm_sub_pd(_mm_add_pd(u, shift), shift);
    const __m128d rv = _mm_sub_pd(_mm_add_pd(v, shift), shift);
    // Every comparison is false for a sum that is no number, so such a pixel is not clear.
    const __m128d clear = _mm_and_pd(
        _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, u), largest),
                   _mm_cmplt_pd(_mm_andnot_pd(sign, v), largest)),
        _mm_and_pd(_mm_cmpgt_pd(_mm_sub_pd(half, _mm_andnot_pd(sign, _mm_sub_pd(u, ru))), margin),
                   _mm_cmpgt_pd(_mm_sub_pd(half, _mm_andnot_pd(sign, _mm_sub_pd(v, rv))), margin)));
    const __m128d sx = _mm_add_pd(ru, centre_x);
    const __m128d sy = _mm_add_pd(rv, centre_y);
    const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(sx, zero), _mm_cmplt_pd(sx, width)),
                                      _mm_and_pd(_mm_cmpge_pd(sy, zero), _mm_cmplt_pd(sy, height)));
    // Outside the picture the offset is 0, the corner pixel's.
    const __m128d offset =
        _mm_and_pd(inside, _mm_mul_pd(_mm_add_pd(_mm_mul_pd(sy, width), sx), three));
    const __m128i whole = _mm_cvttpd_epi32(offset);
    // The two lanes' masks as two 32-bit masks in the low half.
    const __m128i clear32 = _mm_shuffle_epi32(_mm_castpd_si128(clear), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i chosen =
        _mm_or_si128(_mm_and_si128(clear32, whole), _mm_andnot_si128(clear32, none));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(offsets + i), chosen);
  }
#endif
  for (; i < run; ++i) offsets[i] = OffsetOf(cc[i] + minus_row_s, cs[i] + row_c, limits);
}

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
  const Limits limits{static_cast<double>(w), static_cast<double>(h), static_cast<double>(cx),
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
