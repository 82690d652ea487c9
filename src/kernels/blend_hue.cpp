#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/errors.h"
#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::FitResult;

namespace {

// The blend of one byte pair by a table: with a the first byte, b the second and d = a - b,
// the exact value (a * index + b * (total - index)) / total is b + d * index / total, and
// rounding it halves to even gives b plus an offset that depends only on d and on whether b
// is odd (b moves the even neighbour of a half). The 511 x 2 offsets are exact.
class BlendTable {
 public:
  BlendTable(std::int64_t total, std::int64_t index) {
    for (int d = -255; d <= 255; ++d) {
      for (int odd = 0; odd <= 1; ++odd) {
        const std::int64_t numerator = odd * total + d * index;
        offset_[static_cast<std::size_t>((d + 255) * 2 + odd)] =
            static_cast<std::int16_t>(RoundHalfEvenQuotient(numerator, total) - odd);
      }
    }
  }
  std::uint8_t operator()(int a, int b) const {
    return static_cast<std::uint8_t>(
        b + offset_[static_cast<std::size_t>((a - b + 255) * 2 + (b & 1))]);
  }

 private:
  std::array<std::int16_t, 511 * 2> offset_{};
};

#if defined(__SSE2__)
// The blend of 16 byte pairs at once for weights index / total reduced to a total of at most
// 128 (the fade lengths that the commands use): every step is exact in 16-bit lanes.
// x = 2 (a index + b (total - index)) + total is below 2^16, and the rounded quotient is
// floor(x / 2 total), less one where that division is exact and its quotient odd (a half
// going to the even neighbour). The quotient comes from a multiply by floor(2^16 / 2 total),
// which falls short by at most one; the remainder corrects it. An odd total has no halves
// (2 (a index + b (total - index)) is even, an odd multiple of the total is odd), so
// `kHalves` is false for it and that step is left out.
template <bool kHalves>
class BlendLanes {
 public:
  BlendLanes(int total, int index)
      : first_(_mm_set1_epi16(static_cast<short>(2 * index))),
        second_(_mm_set1_epi16(static_cast<short>(2 * (total - index)))),
        total_(_mm_set1_epi16(static_cast<short>(total))),
        twice_(_mm_set1_epi16(static_cast<short>(2 * total))),
        twice_less_one_(_mm_set1_epi16(static_cast<short>(2 * total - 1))),
        inverse_(_mm_set1_epi16(static_cast<short>(65536 / (2 * total)))) {}

  void Run(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i low = Half(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    const __m128i high = Half(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
  }

 private:
  __m128i Half(__m128i a, __m128i b) const {
    const __m128i x = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(a, first_), _mm_mullo_epi16(b, second_)), total_);
    __m128i q = _mm_mulhi_epu16(x, inverse_);
    __m128i remainder = _mm_sub_epi16(x, _mm_mullo_epi16(q, twice_));
    const __m128i short_by_one = _mm_cmpgt_epi16(remainder, twice_less_one_);
    q = _mm_sub_epi16(q, short_by_one);
    if constexpr (kHalves) {
      remainder = _mm_sub_epi16(remainder, _mm_and_si128(short_by_one, twice_));
      const __m128i exact = _mm_cmpeq_epi16(remainder, _mm_setzero_si128());
      const __m128i odd = _mm_and_si128(q, _mm_set1_epi16(1));
      q = _mm_sub_epi16(q, _mm_and_si128(exact, odd));
    }
    return q;
  }

  __m128i first_, second_, total_, twice_, twice_less_one_, inverse_;
};

// Blends rows [0, height) in lanes of 16 bytes, the bytes past the last full lane of each
// row by the table.
template <bool kHalves>
void BlendInLanes(const FrameBuffer& first, const FrameBuffer& second, FrameBuffer& result,
                  int total, int index, const BlendTable& table, int threads) {
  const BlendLanes<kHalves> blend(total, index);
  const std::size_t stride = result.stride();
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int y = 0; y < result.height(); ++y) {
    const std::uint8_t* a = first.row(y);
    const std::uint8_t* b = second.row(y);
    std::uint8_t* out = result.row(y);
    std::size_t j = 0;
    for (; j + 16 <= stride; j += 16) blend.Run(a + j, b + j, out + j);
    for (; j < stride; ++j) out[j] = table(a[j], b[j]);
  }
}
#endif

}  // namespace

void BlendFrames(const FrameBuffer& first, const FrameBuffer& second, BitmapHeader header,
                 std::int32_t total, std::int32_t index, ThreadPolicy threads,
                 FrameBuffer& result) {
  const auto size = CheckedPictureSize(first, header, "BlendFrames");
  CheckedPictureSize(second, header, "BlendFrames");
  if (total < 1 || index < 0 || index > total) {
    throw Error(
        "BlendFrames needs a total of at least 1 and an index from 0 to the total, got "
        "total " +
        std::to_string(total) + " and index " + std::to_string(index));
  }
  // index / total in lowest terms: the same exact fractions, so the same rounded bytes.
  const std::int32_t common = std::gcd(total, index);
  const std::int32_t reduced_total = total / common;
  const std::int32_t reduced_index = index / common;
  const BlendTable table(reduced_total, reduced_index);

  FitResult(result, size);
  const int team = threads.ThreadsFor(result.size_bytes());
#if defined(__SSE2__)
  if (reduced_total <= 128) {
    if (reduced_total % 2 == 0) {
      BlendInLanes<true>(first, second, result, reduced_total, reduced_index, table, team);
    } else {
      BlendInLanes<false>(first, second, result, reduced_total, reduced_index, table, team);
    }
    return;
  }
#endif
  const std::size_t stride = result.stride();
#pragma omp parallel for schedule(static) num_threads(team)
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* a = first.row(y);
    const std::uint8_t* b = second.row(y);
    std::uint8_t* out = result.row(y);
    for (std::size_t j = 0; j < stride; ++j) out[j] = table(a[j], b[j]);
  }
}

FrameBuffer BlendFrames(const FrameBuffer& first, const FrameBuffer& second, BitmapHeader header,
                        std::int32_t total, std::int32_t index, ThreadPolicy threads) {
  FrameBuffer result;
  BlendFrames(first, second, header, total, index, threads, result);
  return result;
}

void HueFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t total, std::int32_t step,
              std::int32_t amount, ThreadPolicy threads, FrameBuffer& result) {
  const auto size = CheckedPictureSize(source, header, "HueFrame");
  if (total < 1) {
    throw Error("HueFrame needs a total of at least 1, got " + std::to_string(total));
  }
  // The quotient first, then the product, both in extended precision.
  const long double share =
      static_cast<long double>(amount) / (static_cast<long double>(total) + 1);
  const std::int64_t increment = RoundHalfEven(share * static_cast<long double>(step));
  FitResult(result, size);
  const std::size_t stride = result.stride();
  const int team = threads.ThreadsFor(result.size_bytes());
  // Sums above 255 give 255; sums below 0 (a negative amount) give 0. For a byte v and an
  // increment 0 <= k <= 255, min(v, 255 - k) + k is v + k clamped at 255; for a decrement k,
  // max(v, k) - k is v - k clamped at 0. Both stay within a byte.
  if (increment >= 0) {
    const auto lift = static_cast<std::uint8_t>(std::min<std::int64_t>(increment, 255));
    const auto ceiling = static_cast<std::uint8_t>(255 - lift);
#pragma omp parallel for schedule(static) num_threads(team)
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = result.row(y);
      for (std::size_t j = 0; j < stride; ++j) {
        out[j] = static_cast<std::uint8_t>(std::min(in[j], ceiling) + lift);
      }
    }
  } else {
    const auto drop = static_cast<std::uint8_t>(std::min<std::int64_t>(-increment, 255));
#pragma omp parallel for schedule(static) num_threads(team)
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = result.row(y);
      for (std::size_t j = 0; j < stride; ++j) {
        out[j] = static_cast<std::uint8_t>(std::max(in[j], drop) - drop);
      }
    }
  }
}

FrameBuffer HueFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t total,
                     std::int32_t step, std::int32_t amount, ThreadPolicy threads) {
  FrameBuffer result;
  HueFrame(source, header, total, step, amount, threads, result);
  return result;
}

}  // namespace aviedit
