#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"
#include "kernels/round_half_even.h"

// Helpers shared by the kernel sources; not part of the kernels' interface.
namespace aviedit::kernel_detail {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The width and height of `header`, which must be those of `picture`: a kernel walks the
// picture by the header's size, so a buffer of another size would be read outside its bytes.
// `kernel` names the caller in the message.
PictureSize CheckedPictureSize(const FrameBuffer& picture, const BitmapHeader& header,
                               const char* kernel);

// Makes `result` a picture of `size`, keeping its bytes where it already is one, so that a
// caller that hands the same buffer in frame after frame allocates it once.
void FitResult(FrameBuffer& result, PictureSize size);

// numerator / denominator rounded halves to even, for 0 <= numerator < 2^50, a denominator
// of at least 1 and a quotient below 2^20, where `inverse_of_twice` is
// 1.0 / (2 * denominator). One multiplication in double gives the quotient within one of
// the truth; the exact integer remainder then corrects it, so the result equals
// RoundHalfEvenQuotient.
inline std::int64_t FastRoundedQuotient(std::int64_t numerator, std::int64_t denominator,
                                        double inverse_of_twice) {
  // round-half-even(n / d) is floor((2n + d) / 2d), one less when that quotient is exact and
  // odd (the fraction was a half and the lower neighbour is the even one).
  const std::int64_t lifted = 2 * numerator + denominator;
  const std::int64_t twice = 2 * denominator;
  std::int64_t q = static_cast<std::int64_t>(static_cast<double>(lifted) * inverse_of_twice);
  std::int64_t remainder = lifted - q * twice;
  if (remainder >= twice) {
    ++q;
    remainder -= twice;
  } else if (remainder < 0) {
    --q;
    remainder += twice;
  }
  if (remainder == 0 && (q & 1) != 0) --q;
  return q;
}

// RoundHalfEven(p + q) with the sum formed in extended precision; nothing when the sum is
// not a finite number that an offset by a 32-bit centre keeps inside 64 bits (such a
// position lies outside every picture).
//
// The double sum d is within 2^-28 of the extended sum while |d| < 2^24, so when d lies
// farther than 2^-20 from a half-integer both round to the same integer, the nearest one to
// d. Only sums at or near a half fall back to the extended sum itself.
inline std::optional<std::int64_t> RoundHalfEvenOfSum(double p, double q) {
  const double d = p + q;
  if (std::fabs(d) < 0x1p24) {
    // The floor by truncation (exact below 2^24), without a call into the maths library.
    auto whole = static_cast<std::int64_t>(d);
    if (static_cast<double>(whole) > d) --whole;
    const double fraction = d - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > 0x1p-20) return fraction < 0.5 ? whole : whole + 1;
  }
  const long double exact = static_cast<long double>(p) + static_cast<long double>(q);
  if (!std::isfinite(exact) || std::fabs(exact) > 0x1p62L) return std::nullopt;
  return RoundHalfEven(exact);
}

#if defined(__SSE2__)
// The largest count whose box sums and rounded quotients stay exact in float lanes: sums up
// to 255 n and products q n up to 257 n below 2^24.
constexpr std::int64_t kMostLanesCount = 32768;

// Sixteen sums, each the difference of two 32-bit prefixes, divided by one count n and
// rounded halves to even. The sums are exact in float lanes; q = floor(s / n + 1/2) from
// a multiply by 1/n is within one of the rounded quotient, and the exact remainder
// e = 2 (s - q n) settles it: above n rounds up, below -n down, and exactly n or -n is a
// half, which goes to the even neighbour.
class RoundedQuotientLanes {
 public:
  explicit RoundedQuotientLanes(std::int64_t n)
      : n_(_mm_set1_ps(static_cast<float>(n))),
        minus_n_(_mm_set1_ps(-static_cast<float>(n))),
        inverse_(_mm_set1_ps(1.0f / static_cast<float>(n))) {}

  void Run(const std::uint32_t* high, const std::uint32_t* low, std::uint8_t* out) const {
    const __m128i a = Four(high, low);
    const __m128i b = Four(high + 4, low + 4);
    const __m128i c = Four(high + 8, low + 8);
    const __m128i d = Four(high + 12, low + 12);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }

 private:
  __m128i Four(const std::uint32_t* high, const std::uint32_t* low) const {
    const __m128i sum = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(low)));
    return Quotients(_mm_cvtepi32_ps(sum), n_, minus_n_, inverse_);
  }

 public:
  // Four sums s over four counts n (each at most kMostLanesCount, 255 n at most), with
  // `inverse` within a few float steps of 1 / n.
  static __m128i Quotients(__m128 s, __m128 n, __m128 minus_n, __m128 inverse) {
    const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(s, inverse), _mm_set1_ps(0.5f)));
    const __m128 e = _mm_sub_ps(s, _mm_mul_ps(_mm_cvtepi32_ps(q), n));
    const __m128 twice = _mm_add_ps(e, e);
    const __m128 odd =
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 up = _mm_or_ps(_mm_cmpgt_ps(twice, n), _mm_and_ps(_mm_cmpeq_ps(twice, n), odd));
    const __m128 down =
        _mm_or_ps(_mm_cmplt_ps(twice, minus_n), _mm_and_ps(_mm_cmpeq_ps(twice, minus_n), odd));
    // The masks are -1 where set: subtracting `up` adds one, adding `down` takes one away.
    return _mm_add_epi32(_mm_sub_epi32(q, _mm_castps_si128(up)), _mm_castps_si128(down));
  }

  // Sixteen sums, each over a count of its own, with inverses as for Quotients.
  static void RunEach(const std::uint32_t* sums, const float* counts, const float* inverses,
                      std::uint8_t* out) {
    __m128i four[4];
    for (int k = 0; k < 4; ++k) {
      const __m128 n = _mm_loadu_ps(counts + 4 * k);
      four[k] = Quotients(
          _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * k))), n,
          _mm_sub_ps(_mm_setzero_ps(), n), _mm_loadu_ps(inverses + 4 * k));
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }

 private:
  __m128 n_, minus_n_, inverse_;
};
#endif

}  // namespace aviedit::kernel_detail
