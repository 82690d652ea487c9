#pragma once

#include <string>

namespace aviedit::viewing {

// The lines `aviedit-cli info` prints for a video: width, height, bit count, compression,
// frames, declared frames, rate and row order, each "name: value"; for an OpenDML file then
// its RIFF forms and the total frames of its dmlh; then one line per sound stream.
[[nodiscard]] std::string DescribeVideo(const std::string& path);

}  // namespace aviedit::viewing
