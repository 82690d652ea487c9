#pragma once

#include <string>

#include "commands/core/app_state.h"
#include "commands/core/window_services.h"
#include "formats/avi_reader.h"
#include "formats/frame_buffer.h"

namespace aviedit::viewing {

// Frame n as the preview shows it: a 24-bit frame in its true colours, an 8-bit frame
// through the palette of its stream format. Other formats are refused with a message.
[[nodiscard]] FrameBuffer PreviewFrame(AviReader& video, int n);

// The file's first code as the title shows it: each byte that is not a printable ASCII
// character becomes a dot.
[[nodiscard]] std::string PrintableTitle(const std::string& code);

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The window's outer size for a picture: each side 30 pixels larger than the picture once
// the picture is wide (445) or tall (375) enough, otherwise 445.
[[nodiscard]] WindowSize PreviewWindowSize(int picture_width, int picture_height);

// Opens `path` as the video the other commands work on: the title shows its first code,
// the window takes the picture's size and frame 0 is drawn below the controls, at canvas
// row kFrameTop. The state and Edit1 change only when that frame was drawn; any failure
// leaves them as they were.
void OpenVideo(WindowServices& services, AppState& state, const std::string& path);

}  // namespace aviedit::viewing
