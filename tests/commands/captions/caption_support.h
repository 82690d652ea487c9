#pragma once

#include <string>

#include "drawing/drawing_surface.h"
#include "formats/frame_buffer.h"

namespace aviedit::testing {

// Reads the surface's rectangle from (left, top) to (right, bottom), right and bottom
// excluded, into `buffer`: row 0 is the rectangle's top row.
void GrabCanvas(DrawingSurface& surface, FrameBuffer& buffer, int left, int top, int right,
                int bottom);

// A frame with a caption made through a drawing surface: the frame drawn at (0, 80), the
// text drawn over it at surface position (x, y) in the surface's font, and the frame's
// rectangle read back. The surface must be at least W x (H + 80) pixels. The caption
// commands draw straight into the frames; this is what they must match.
[[nodiscard]] FrameBuffer CaptionThroughSurface(DrawingSurface& surface, const FrameBuffer& frame,
                                                int x, int y, const std::string& text);

// The frame with its caption made the plain way: an ImageSurface of W x (H + 80), the
// frame drawn at (0, 80), the text over it at surface position (x, y), the frame read back.
[[nodiscard]] FrameBuffer PlainCaption(const FrameBuffer& frame, const Font& font, int x, int y,
                                       const std::string& text);

// The extent of the text in the font, as an ImageSurface measures it.
[[nodiscard]] TextSize SurfaceExtent(const Font& font, const std::string& text);

}  // namespace aviedit::testing
