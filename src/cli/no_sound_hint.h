#pragma once

#include <string>

#include "commands/core/sound_tracks.h"
#include "formats/errors.h"

namespace aviedit::cli {

// Runs `open` (a command's Open...Inputs step); two sounds that cannot be joined or mixed are
// refused with the way out that the command line has.
template <typename Open>
[[nodiscard]] auto WithNoSoundHint(Open&& open) {
  try {
    return open();
  } catch (const SoundMismatch& mismatch) {
    throw Error(std::string(mismatch.what()) + "; --no-sound writes the video without sound");
  }
}

}  // namespace aviedit::cli
