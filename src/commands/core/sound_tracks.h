#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "formats/sound_track.h"

// The sound stream a command writes, made from its inputs' first sound streams. Every cut
// and join falls at the first sample of a frame by SamplePosition, in the input's own
// timeline, so that the sound stays with the frames it came with; the sound chunks of the
// output go one behind each frame, by the same rule.

namespace aviedit {

// Two sounds that cannot be joined or mixed: the text names the field and both values.
class SoundMismatch : public Error {
 public:
  using Error::Error;
};

// The sound to write (none: track.present() is false), and, when an input's sound was left
// out (or its sound streams behind the first), the warning that says so and why.
struct SoundPlan {
  SoundTrack track;
  std::string dropped;
};

// The track of `plan`, once its warning, when it has one, is told to `reporter`.
[[nodiscard]] SoundTrack WarnedTrack(SoundPlan plan, Reporter& reporter);

// The first sound stream of `video`, whole, behind `frames` frames of it: PCM re-chunked one
// chunk per frame, other codecs copied chunk for chunk. Nothing when it has none.
[[nodiscard]] SoundPlan CopiedSound(const AviReader& video);

// The sound of a video made of frames 0 .. count - 1 of `video`: CopiedSound when that is
// every frame, else CutSound at frame `count`.
[[nodiscard]] SoundPlan SoundOfFirstFrames(const AviReader& video, std::int32_t count);

// The sound of frames first .. first + count - 1 of `video`: its PCM samples from the first
// of frame `first` to the first of frame first + count, or to the end of the stream when
// `to_end`. Sound that is not PCM cannot be cut: dropped, with the warning.
[[nodiscard]] SoundPlan CutSound(const AviReader& video, std::int32_t first, std::int32_t count,
                                 bool to_end);

// The first video's sound up to its last `fade` frames, a cross-fade of its sound under
// those frames with the second's under its first `fade` frames (a plain cut when fade is 0),
// then the second's sound to its end. A video without sound counts as silence of the other's
// format. Refuses two sound formats that differ (SoundMismatch); sound that
// is not PCM is dropped, with the warning.
[[nodiscard]] SoundPlan JoinedSound(const AviReader& first, const AviReader& second,
                                    std::int32_t fade);

}  // namespace aviedit
