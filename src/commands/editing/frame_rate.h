#pragma once

#include <cstdint>
#include <string>

#include "formats/avi_headers.h"
#include "formats/avi_reader.h"

namespace aviedit::editing {

// The frame rate of a video in whole frames per second: dwRate / dwScale, rounded with
// halves to even. A rate that cannot be computed (dwScale 0, or a rate that rounds to 0)
// is refused, naming the file.
[[nodiscard]] std::int64_t WholeFrameRate(const AviStreamHeader& stream, const std::string& name);

// The length of `frames` frames at `rate` frames per second in whole seconds, rounded with
// halves to even. `rate` is above 0.
[[nodiscard]] std::int64_t WholeSeconds(std::int64_t frames, std::int64_t rate);

// Refuses what the join and the split cannot copy byte for byte: a video that is not
// uncompressed 24-bit, or whose frame rate cannot be computed. Gives that frame rate.
[[nodiscard]] std::int64_t CopyableFrameRate(const AviReader& video);

}  // namespace aviedit::editing
