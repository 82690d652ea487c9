#include <array>
#include <cstdint>
#include <string>

#include "formats/errors.h"
#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;

FrameBuffer BlendFrames(const FrameBuffer& first, const FrameBuffer& second, BitmapHeader header,
                        std::int32_t total, std::int32_t index) {
  const auto size = CheckedPictureSize(first, header, "BlendFrames");
  CheckedPictureSize(second, header, "BlendFrames");
  if (total < 1 || index < 0 || index > total) {
    throw Error(
        "BlendFrames needs a total of at least 1 and an index from 0 to the total, got "
        "total " +
        std::to_string(total) + " and index " + std::to_string(index));
  }
  // With a = first byte, b = second byte and d = a - b, the exact value is
  // (a * index + b * (total - index)) / total = b + d * index / total. Rounding it halves to
  // even gives b plus an offset that depends only on d and on whether b is odd (b moves the
  // even neighbour of a half). The 511 x 2 offsets are computed once, exactly.
  std::array<std::int16_t, 511 * 2> offset{};
  for (int d = -255; d <= 255; ++d) {
    for (int odd = 0; odd <= 1; ++odd) {
      const std::int64_t numerator = std::int64_t{odd} * total + std::int64_t{d} * index;
      offset[static_cast<std::size_t>((d + 255) * 2 + odd)] =
          static_cast<std::int16_t>(RoundHalfEvenQuotient(numerator, total) - odd);
    }
  }
  FrameBuffer result(size.width, size.height);
  const std::size_t stride = result.stride();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* a = first.row(y);
    const std::uint8_t* b = second.row(y);
    std::uint8_t* out = result.row(y);
    for (std::size_t j = 0; j < stride; ++j) {
      const int bj = b[j];
      const int key = (a[j] - bj + 255) * 2 + (bj & 1);
      out[j] = static_cast<std::uint8_t>(bj + offset[static_cast<std::size_t>(key)]);
    }
  }
  return result;
}

FrameBuffer HueFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t total,
                     std::int32_t step, std::int32_t amount) {
  const auto size = CheckedPictureSize(source, header, "HueFrame");
  if (total < 1) {
    throw Error("HueFrame needs a total of at least 1, got " + std::to_string(total));
  }
  // The quotient first, then the product, both in extended precision.
  const long double share =
      static_cast<long double>(amount) / (static_cast<long double>(total) + 1);
  const std::int64_t increment = RoundHalfEven(share * static_cast<long double>(step));
  FrameBuffer result(size.width, size.height);
  const std::size_t stride = result.stride();
  // Sums above 255 give 255; sums below 0 (a negative amount) give 0.
  if (increment >= 0) {
    const int lift = increment > 255 ? 255 : static_cast<int>(increment);
    const int ceiling = 255 - lift;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = result.row(y);
      for (std::size_t j = 0; j < stride; ++j) {
        out[j] = static_cast<std::uint8_t>(in[j] > ceiling ? 255 : in[j] + lift);
      }
    }
  } else {
    const int drop = increment < -255 ? 255 : static_cast<int>(-increment);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = result.row(y);
      for (std::size_t j = 0; j < stride; ++j) {
        out[j] = static_cast<std::uint8_t>(in[j] < drop ? 0 : in[j] - drop);
      }
    }
  }
  return result;
}

}  // namespace aviedit
