#include "kernels/sound_position.h"

#include <limits>

namespace aviedit {
namespace {

using Wide = unsigned __int128;

// p / q rounded to the nearest whole, halves to even; q above 0.
Wide RoundedQuotient(Wide p, Wide q) {
  Wide whole = p / q;
  const Wide twice = 2 * (p % q);
  if (twice > q || (twice == q && (whole & 1) != 0)) ++whole;
  return whole;
}

constexpr std::uint64_t kOutputFrames = 25;

}  // namespace

std::uint64_t SamplePosition(std::int64_t n, SamplesPerFrame per_frame) {
  if (n <= 0) return 0;
  const Wide p = static_cast<Wide>(static_cast<std::uint64_t>(n)) * per_frame.samples;
  return static_cast<std::uint64_t>(RoundedQuotient(p, per_frame.frames));
}

SamplesPerFrame SoundTimeline(const AviStreamHeader& video, const SoundFormat& sound) {
  // samples per frame = rate / (dwRate / dwScale) = rate x dwScale / dwRate.
  if (video.dwRate == 0 || video.dwScale == 0) {
    return {sound.samples_per_second, kOutputFrames};
  }
  return {std::uint64_t{sound.samples_per_second} * video.dwScale, video.dwRate};
}

std::uint32_t PlayedSampleRate(SamplesPerFrame per_frame) {
  const Wide rate =
      RoundedQuotient(static_cast<Wide>(per_frame.samples) * kOutputFrames, per_frame.frames);
  return rate > std::numeric_limits<std::uint32_t>::max()
             ? std::numeric_limits<std::uint32_t>::max()
             : static_cast<std::uint32_t>(rate);
}

}  // namespace aviedit
