/*
 * Rounds a video's rate and length to whole numbers. CopyableFrameRate puts the colour check in
 * front, so a video that fails both is refused for its colours.
 */
#include "commands/editing/frame_rate.h"

#include "formats/errors.h"
#include "kernels/round_half_even.h"

namespace aviedit::editing {

std::int64_t WholeFrameRate(const AviStreamHeader& stream, const std::string& name) {
  const std::int64_t rate = stream.dwScale == 0
                                ? 0
                                : RoundHalfEven(static_cast<long double>(stream.dwRate) /
                                                static_cast<long double>(stream.dwScale));
  // 1 / 2 ends here too, since 0.5 rounds to the even 0.
  if (rate <= 0) {
    throw Error("The frame rate of the video cannot be computed (" + std::to_string(stream.dwRate) +
                "/" + std::to_string(stream.dwScale) + " frames per second): " + name);
  }
  return rate;
}

std::int64_t WholeSeconds(std::int64_t frames, std::int64_t rate) {
  // 5 frames at 2 per second are 2.5 and give 2; 7 are 3.5 and give 4.
  return RoundHalfEven(static_cast<long double>(frames) / static_cast<long double>(rate));
}

std::int64_t CopyableFrameRate(const AviReader& video) {
  video.RequireTrueColour();
  return WholeFrameRate(video.stream_header(), video.path());
}

}  // namespace aviedit::editing
