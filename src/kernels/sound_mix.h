#pragma once

#include <cstdint>
#include <span>

#include "formats/sound_stream.h"

namespace aviedit {

// A linear cross-fade of two runs of PCM samples of `format` (the same length): sample i of
// a fade `length` samples long, of which `out` holds samples first .. first + n - 1, is
//   (a x (length - i) + b x i) / length
// for each channel's value, in exact integer arithmetic, rounded to the nearest whole with
// halves to even. Samples of 8 bits or fewer are unsigned, wider ones signed little-endian.
void CrossFadeSamples(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                      const SoundFormat& format, std::uint64_t first, std::uint64_t length,
                      std::span<std::uint8_t> out);

// The byte that fills a silent sample of `format`: 128 for unsigned 8-bit samples, else 0.
[[nodiscard]] std::uint8_t SilenceByte(const SoundFormat& format);

}  // namespace aviedit
