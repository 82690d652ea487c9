#pragma once

#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit {

// Refuses a video that no longer holds the picture format the window opened it with
// (its size, depth or compression changed since): frames are drawn, read and written at
// the size the open found.
void RequireOpenedFormat(const AviReader& video, const BitmapHeader& opened);

}  // namespace aviedit
