#pragma once

#include <string>

#include "commands/core/window_services.h"
#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit {

// Rolls back a change of the video that a crash cut short, before anything else reads it,
// and tells the user in a message box what it did. (Every open rolls such a change back;
// this is the one that says so in the window.)
void RecoverBeforeOpening(WindowServices& services, const std::string& path);

// Opens a video for reading its frames, refusing one that is not uncompressed 24-bit.
[[nodiscard]] AviReader OpenTrueColourVideo(const std::string& path);

// Refuses a video that no longer holds the picture format the window opened it with
// (its size, depth or compression changed since): frames are drawn, read and written at
// the size the open found.
void RequireOpenedFormat(const AviReader& video, const BitmapHeader& opened);

}  // namespace aviedit
