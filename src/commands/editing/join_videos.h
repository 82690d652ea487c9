#pragma once

#include <string>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"

namespace aviedit::editing {

struct JoinParams {
  std::string first;
  std::string second;
  std::string output = "output.avi";
  bool sound = true;  // false: the output has no sound stream (--no-sound)
};

// The two videos of a join, opened and checked.
struct JoinInputs {
  JoinParams params;
  AviReader first;
  AviReader second;
};

// Opens both videos, `title` getting the first code of each as it is read, and refuses,
// in this order: an output that is one of the inputs, a video that cannot be opened, two
// videos of another picture size or bit count ("A ket file nem rakhato ossze."), and
// videos that are not uncompressed 24-bit or whose frame rate cannot be computed, and
// (unless params.sound is false) sound of two formats that do not match (SoundMismatch).
[[nodiscard]] JoinInputs OpenJoinInputs(JoinParams params, const TitleSink& title = {});

// Writes a video that plays the first video and then the second: every frame of both,
// copied byte for byte in the order they are stored, under a fresh header and index at 25
// frames per second, with the first's sound cut at its last frame and then the second's
// (JoinedSound). Sound that cannot be cut is left out, with a message that says so. Nothing
// is written when it fails or is stopped.
void JoinVideos(JoinInputs inputs, Reporter& reporter);

}  // namespace aviedit::editing
