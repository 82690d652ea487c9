#pragma once

#include "commands/core/reporter.h"
#include "commands/core/window_services.h"
#include "formats/avi_reader.h"

// What the reader repaired to read a damaged video, passed on to the user by every command
// that works on the salvaged frames: each repair a line naming the file,
// "capture.avi: last frame cut short: 249 of 250 frames read".

namespace aviedit {

// Tells the reporter the repairs of `video` in one message of a line each (aviedit-cli: each
// line on standard error; the window: a box once the work has ended). Nothing for an
// undamaged video.
void PassOnRepairs(const AviReader& video, Reporter& reporter);

// Shows the repairs of `video` in one box of the window. Nothing for an undamaged video.
void ShowRepairs(const AviReader& video, WindowServices& services);

}  // namespace aviedit
