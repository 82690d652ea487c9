#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit::pictures {

struct ResizeParams {
  std::string video;
  std::int32_t width = 0;  // a multiple of 4
  std::int32_t height = 0;
  std::string output = "output.avi";
  bool sound = true;  // false: the output has no sound stream (--no-sound)
};

// The video to resize, opened and checked; its size is what the new size defaults to.
struct ResizeInputs {
  ResizeParams params;
  AviReader video;
};

// Opens the video to resize; refuses one that is not uncompressed 24-bit.
[[nodiscard]] ResizeInputs OpenResizeInputs(ResizeParams params);

// Writes a copy of the video with every frame of its index scaled to the new size and its
// sound copied (CopiedSound), and ends with "Kesz". Refuses a width that is not a multiple of 4, a
// side below 1 or beyond the largest picture and an output over the video before anything is
// written.
void ResizeVideo(ResizeInputs inputs, Reporter& reporter);

}  // namespace aviedit::pictures
