#include "formats/sound_stream.h"

#include <cstdio>

#include "formats/bytes.h"
#include "formats/fourcc.h"

namespace aviedit {
namespace {

constexpr std::uint16_t kPcmTag = 1;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;
// WAVEFORMATEXTENSIBLE: the sub-format GUID stands at byte 24; its first two bytes are the
// format tag it stands for.
constexpr std::size_t kSubFormatAt = 24;
constexpr std::uint32_t kLowestPcmRate = 1000;

}  // namespace

bool SoundFormat::IsPcm() const {
  // Samples this code can cut and mix: whole values of 1 to 4 bytes per channel, and a rate
  // that gives every frame's chunk some.
  if (channels == 0 || block_align == 0 || block_align % channels != 0 ||
      block_align / channels > 4 || samples_per_second < kLowestPcmRate) {
    return false;
  }
  if (format_tag == kPcmTag) return true;
  return format_tag == kExtensibleTag && strf.size() >= kSubFormatAt + 2 &&
         LoadU16(strf, kSubFormatAt) == kPcmTag;
}

SoundFormat DecodeSoundFormat(std::span<const std::uint8_t> strf) {
  SoundFormat f;
  f.strf.assign(strf.begin(), strf.end());
  if (strf.size() < kWaveFormatBytes) return f;
  f.format_tag = LoadU16(strf, 0);
  f.channels = LoadU16(strf, 2);
  f.samples_per_second = LoadU32(strf, 4);
  f.bytes_per_second = LoadU32(strf, 8);
  f.block_align = LoadU16(strf, 12);
  f.bits_per_sample = LoadU16(strf, 14);
  return f;
}

std::uint64_t SoundStream::bytes() const {
  std::uint64_t total = 0;
  for (const FrameChunk& c : chunks) total += c.size;
  return total;
}

std::uint64_t SoundStream::samples() const {
  return format.block_align == 0 ? 0 : bytes() / format.block_align;
}

std::uint32_t SoundCodeOf(int stream_number) {
  const char tens = static_cast<char>('0' + (stream_number / 10) % 10);
  const char ones = static_cast<char>('0' + stream_number % 10);
  return FourccValue(std::string{tens, ones, 'w', 'b'});
}

std::string DescribeSound(const SoundStream& sound) {
  const SoundFormat& f = sound.format;
  const std::uint64_t bytes = sound.bytes();
  // PCM lasts its samples; other codecs their bytes at the average rate they declare.
  double seconds = 0;
  if (f.IsPcm() && f.samples_per_second > 0) {
    seconds = static_cast<double>(sound.samples()) / f.samples_per_second;
  } else if (f.bytes_per_second > 0) {
    seconds = static_cast<double>(bytes) / f.bytes_per_second;
  }
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f", seconds);
  return "sound stream " + std::to_string(sound.stream_number) + ": format " +
         std::to_string(f.format_tag) + (f.IsPcm() ? " (PCM)" : "") + ", " +
         std::to_string(f.channels) + " channels, " + std::to_string(f.samples_per_second) +
         " Hz, " + std::to_string(f.bits_per_sample) + " bits, " + std::to_string(bytes) +
         " bytes, " + duration + " s";
}

}  // namespace aviedit
