#pragma once

#include <cstdint>
#include <span>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"

namespace aviedit {

// Copies `count` frames of `input`, from frame `first` on, to `output` as they are stored:
// the bytes of each frame unchanged, its rows bottom-up. `buffer` holds one stored frame of
// the output and is reused from frame to frame. Steps the progress once a frame and stops
// between frames when asked. Nothing is copied when `count` is 0 or below.
void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter);

}  // namespace aviedit
