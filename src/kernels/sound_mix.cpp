/*
 * Blends two equally long PCM buffers and picks the fill byte for silence. CrossFadeSamples checks
 * the layout, then takes every value through LoadValue, a weighted sum, RoundedQuotient and
 * StoreValue. Nothing is kept between calls, so a long fade can be made in pieces if `first`
 * carries on from piece to piece.
 */
#include "kernels/sound_mix.h"

#include <stdexcept>

namespace aviedit {
namespace {

// n / d rounded to the nearest whole, halves to even; d above 0.
__int128 RoundedQuotient(__int128 n, __int128 d) {
  __int128 q = n / d;
  __int128 r = n % d;
  // Division truncates towards zero, so a negative remainder is moved up to give the floor: -7 / 2
  // starts as q = -3, r = -1 and becomes q = -4, r = 1, a tie that stays at the even -4.
  if (r < 0) {
    r += d;
    --q;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

std::int64_t LoadValue(const std::uint8_t* p, std::size_t bytes, bool is_signed) {
  std::uint64_t u = 0;
  for (std::size_t i = 0; i < bytes; ++i) u |= std::uint64_t{p[i]} << (8 * i);
  if (!is_signed) return static_cast<std::int64_t>(u);
  const std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
  // Flipping the sign bit and subtracting its weight extends the sign at any width: two bytes
  // holding 0xFFFE give 0x7FFE - 0x8000 = -2.
  return static_cast<std::int64_t>(u ^ sign) - static_cast<std::int64_t>(sign);
}

void StoreValue(std::uint8_t* p, std::size_t bytes, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

std::uint8_t SilenceByte(const SoundFormat& format) {
  return format.bits_per_sample <= 8 ? 0x80 : 0x00;
}

void CrossFadeSamples(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                      const SoundFormat& format, std::uint64_t first, std::uint64_t length,
                      std::span<std::uint8_t> out) {
  const std::size_t block = format.block_align;
  if (block == 0 || format.channels == 0 || block % format.channels != 0 ||
      a.size() != out.size() || b.size() != out.size() || out.size() % block != 0 || length == 0) {
    throw std::logic_error("Internal error: sound that cannot be cross-faded");
  }
  // The width comes from the block, not from bits_per_sample: a 6-byte block of 2 channels holds
  // 3-byte values.
  const std::size_t value_bytes = block / format.channels;
  if (value_bytes > 4) throw std::logic_error("Internal error: sound that cannot be cross-faded");
  const bool is_signed = format.bits_per_sample > 8;
  const auto whole = static_cast<__int128>(length);
  for (std::size_t at = 0; at < out.size(); at += block) {
    const auto i = static_cast<__int128>(first + at / block);
    for (std::size_t v = at; v < at + block; v += value_bytes) {
      const std::int64_t x = LoadValue(a.data() + v, value_bytes, is_signed);
      const std::int64_t y = LoadValue(b.data() + v, value_bytes, is_signed);
      // The weights add up to `length`: 100 and 200 at i = 1 of 4 give (300 + 200) / 4 = 125.
      const __int128 mixed = RoundedQuotient(x * (whole - i) + y * i, whole);
      StoreValue(out.data() + v, value_bytes, static_cast<std::int64_t>(mixed));
    }
  }
}

}  // namespace aviedit
