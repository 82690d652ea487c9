#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rotate kernel's search for source pixels; not part of the kernels' interface.
namespace aviedit::kernel_detail {

// Added to a double below 2^51 and taken away again, it leaves an integer within one of it.
inline constexpr double kRoundingShift = 0x1.8p52;

// The picture's sides and the centre, as doubles for the offsets' arithmetic.
struct RotateLimits {
  double width;
  double height;
  double cx;
  double cy;
};

// The byte offset of the source pixel of sums u and v, when both are clear of a half; -1
// otherwise. Whole numbers below 2^33, so every step here is exact.
inline std::int32_t OffsetOf(double u, double v, const RotateLimits& limits) {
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
inline void FindOffsets(const double* cc, const double* cs, int run, double minus_row_s,
                        double row_c, const RotateLimits& limits, std::int32_t* offsets) {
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

}  // namespace aviedit::kernel_detail
