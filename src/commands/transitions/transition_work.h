#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"
#include "commands/transitions/transition_mask.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/frame_buffer.h"

namespace aviedit::transitions {

// One transition between two videos: the output plays the first video, then `length`
// transition frames in which the second takes over, then the rest of the second video.
struct TransitionParams {
  TransitionKind kind = TransitionKind::kBlend;
  std::string first;
  std::string second;
  std::string output = "output.avi";
  std::int64_t length = 75;
  bool sound = true;  // false: the output has no sound stream (--no-sound)
};

// The two videos of a transition, opened and checked.
struct TransitionInputs {
  TransitionParams params;
  AviReader first;
  AviReader second;
};

// The length the "Attunesi ido" box offers: 25 frames for "Circle", 75 for the others.
[[nodiscard]] int DefaultTransitionLength(TransitionKind kind);

// Opens both videos and refuses, before any output exists, videos of different picture
// formats, videos that are not uncompressed 24-bit, an output that is one of the inputs,
// a length below 0 or beyond either video, and (unless params.sound is false) sound of two
// formats that do not match (SoundMismatch).
[[nodiscard]] TransitionInputs OpenTransitionInputs(TransitionParams params);

// Writes the output of N1 + N2 - T frames: the first video's frames 0 .. N1 - T - 1
// unchanged, transition frame k (k = 0 .. T - 1) made from the first video's frame
// N1 - T + k and the second video's frame k, then the second video's frames T .. N2 - 1
// unchanged. Its sound is the first's up to the transition, a linear cross-fade of the two
// under the transition frames, then the second's (JoinedSound). Ends with "Kesz".
void RunTransition(TransitionInputs inputs, Reporter& reporter);

// Writes one output frame whose every pixel comes from the first or the second picture as
// the mask says. `scratch` is a picture of the same size that the frame is put together in.
void WriteMaskedFrame(AviWriter& output, const FrameBuffer& first, const FrameBuffer& second,
                      const TransitionMask& mask, FrameBuffer& scratch);

}  // namespace aviedit::transitions
