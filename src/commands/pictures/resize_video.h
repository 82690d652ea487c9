#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"
#include "formats/bitmap_header.h"

namespace aviedit {

struct ResizeParams {
  std::string video;
  std::int32_t width = 0;  // a multiple of 4
  std::int32_t height = 0;
  std::string output = "output.avi";
};

// The header of a picture scaled to width x height: the source's, with the sizes of rows
// of width x 3 bytes.
BitmapHeader ResizedHeader(const BitmapHeader& source, std::int32_t width, std::int32_t height);

// Writes a copy of the video with every frame of its index scaled to the new size, and ends
// with "Kesz". Refuses a width that is not a multiple of 4 and a side below 1 or beyond the
// largest picture before anything is written.
void ResizeVideo(const ResizeParams& params, Reporter& reporter);

}  // namespace aviedit
