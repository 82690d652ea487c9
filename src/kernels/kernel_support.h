#pragma once

#include <cstdint>

#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"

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

}  // namespace aviedit::kernel_detail
