#pragma once

#include <optional>
#include <string>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"
#include "formats/avi_reader.h"
#include "formats/frame_buffer.h"

namespace aviedit::viewing {

// The canvas row where the preview's top row stands, below the controls.
inline constexpr int kPreviewTop = 80;

// Frame n as the preview shows it: a 24-bit frame in its true colours, an 8-bit frame
// through the palette of its stream format. Other formats are refused with a message.
FrameBuffer PreviewFrame(AviReader& video, int n);

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The window's outer size for a picture: each side 30 pixels larger than the picture once
// the picture is wide (445) or tall (375) enough, otherwise 445.
WindowSize PreviewWindowSize(int picture_width, int picture_height);

// Opens `path` as the video the other commands work on: the title shows its first code,
// the window takes the picture's size and frame 0 is drawn below the controls. The state
// and Edit1 change only when that frame was drawn; any failure leaves them as they were.
void OpenVideo(WindowServices& services, AppState& state, const std::string& path);

// "Filenyit": the open dialog, then OpenVideo. A cancelled dialog changes nothing.
std::optional<Work> Button1Click(WindowServices& services, AppState& state);
// "Jump to frame": draws the frame whose number Edit4 holds.
std::optional<Work> Button2Click(WindowServices& services, AppState& state);
// "Output filename": the save dialog's name becomes Edit5 and the output name.
std::optional<Work> Button3Click(WindowServices& services, AppState& state);
// The window's first activation: no video yet, the output name from Edit5.
void FormActivate(WindowServices& services, AppState& state);

}  // namespace aviedit::viewing
