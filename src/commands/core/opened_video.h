#pragma once

#include <string>

#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit {

// Opens a video for reading its frames, refusing one that is not uncompressed 24-bit.
[[nodiscard]] AviReader OpenTrueColourVideo(const std::string& path);

// Refuses a video that no longer holds the picture format the window opened it with
// (its size, depth or compression changed since): frames are drawn, read and written at
// the size the open found.
void RequireOpenedFormat(const AviReader& video, const BitmapHeader& opened);

}  // namespace aviedit
