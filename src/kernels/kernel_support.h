#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"
#include "kernels/round_half_even.h"

// Helpers shared by the kernel sources; not part of the kernels' interface.
namespace aviedit::kernel_detail {

// How many threads a kernel should share `bytes` bytes of work among: one per 64 KiB, at
// least one and at most OpenMP's limit. Small pictures stay on the calling thread, and a
// frame is not spread over more threads than it can keep busy.
int ThreadsFor(std::size_t bytes);

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The width and height of `header`, which must be those of `picture`: a kernel walks the
// picture by the header's size, so a buffer of another size would be read outside its bytes.
// `kernel` names the caller in the message.
PictureSize CheckedPictureSize(const FrameBuffer& picture, const BitmapHeader& header,
                               const char* kernel);

// numerator / denominator rounded halves to even, for 0 <= numerator < 2^50, a denominator
// of at least 1 and a quotient below 2^20, where `inverse_of_twice` is
// 1.0 / (2 * denominator). One
// multiplication in double gives the quotient within one of the truth; the exact integer
// remainder then corrects it, so the result equals RoundHalfEvenQuotient.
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

}  // namespace aviedit::kernel_detail
