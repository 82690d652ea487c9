#pragma once

#include <cstdint>

#include "formats/avi_headers.h"
#include "formats/sound_stream.h"

// Where each frame's sound begins: the one rule by which every command cuts, joins and mixes
// sound, so that a cut falls on the same sample whichever command makes it.

namespace aviedit {

// Samples per frame as an exact fraction: `samples` / `frames`, both above 0.
struct SamplesPerFrame {
  std::uint64_t samples = 1;
  std::uint64_t frames = 1;

  friend bool operator==(const SamplesPerFrame& a, const SamplesPerFrame& b) {
    return static_cast<unsigned __int128>(a.samples) * b.frames ==
           static_cast<unsigned __int128>(b.samples) * a.frames;
  }
};

// The first sample of frame n (n >= 0): n x samples / frames, rounded to the nearest whole
// sample, an exact half to the even one. At 25 frames a second that is round(n x rate / 25).
[[nodiscard]] std::uint64_t SamplePosition(std::int64_t n, SamplesPerFrame per_frame);

// The sound's samples per frame of the video, in the video's own timeline: the sound's rate
// divided by the video's frame rate (dwRate / dwScale of its strh; 25 a second when that
// cannot be computed).
[[nodiscard]] SamplesPerFrame SoundTimeline(const AviStreamHeader& video, const SoundFormat& sound);

// The sample rate the sound plays at when its video's frames are shown at 25 a second:
// samples per frame x 25, rounded to the nearest whole (halves to even). The same as the
// stored rate for a video of 25 frames a second.
[[nodiscard]] std::uint32_t PlayedSampleRate(SamplesPerFrame per_frame);

}  // namespace aviedit
