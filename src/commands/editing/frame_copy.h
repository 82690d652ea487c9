#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"

namespace aviedit::editing {

// The frame rate of a video in whole frames per second: dwRate / dwScale, rounded with
// halves to even. A rate that cannot be computed (dwScale 0, or a rate that rounds to 0)
// is refused, naming the file.
std::int64_t WholeFrameRate(const AviStreamHeader& stream, const std::string& name);

// The length of `frames` frames at `rate` frames per second in whole seconds, rounded with
// halves to even. `rate` is above 0.
std::int64_t WholeSeconds(std::int64_t frames, std::int64_t rate);

// The length of a video in whole seconds at its own frame rate.
std::int64_t VideoSeconds(const AviReader& video);

// Refuses what the join and the split cannot copy byte for byte.
void RequireCopyable(const AviReader& video);

// The first four-character code of a file, as the window shows it in its title when the
// file is read as a video; nothing when the file cannot be read or is shorter than a code.
std::optional<std::string> FirstCode(const std::string& path);

// Copies `count` frames of `input`, from frame `first` on, to `output` as they are stored:
// the bytes of each frame unchanged, its rows bottom-up. `buffer` is reused from frame to
// frame. Steps the progress once a frame and stops between frames when asked.
void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::vector<std::uint8_t>& buffer, Reporter& reporter);

}  // namespace aviedit::editing
