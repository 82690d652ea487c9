#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"

namespace aviedit::viewing {

struct FrameExportParams {
  std::string video;
  std::int64_t frame = 0;
  std::string output = "frame.bmp";
};

// Writes frame `frame` of the video as a 24-bit BMP, its info fields from the video's
// stream format.
void ExportFrame(const FrameExportParams& params, Reporter& reporter);

}  // namespace aviedit::viewing
