#pragma once

#include <string>
#include <vector>

#include "commands/captions/caption_render.h"
#include "drawing/image_surface.h"
#include "formats/avi_reader.h"
#include "formats/frame_buffer.h"

namespace aviedit::testing {

// The frame with its caption made the plain way: an ImageSurface of W x (H + 80), the
// frame drawn at (0, 80), the text over it at surface position (x, y), the frame read back.
inline FrameBuffer PlainCaption(const FrameBuffer& frame, const Font& font, int x, int y,
                                const std::string& text) {
  ImageSurface surface(frame.width(), frame.height() + captions::kFrameTop);
  surface.SetFont(font);
  return captions::CaptionThroughSurface(surface, frame, x, y, text);
}

inline TextSize SurfaceExtent(const Font& font, const std::string& text) {
  ImageSurface surface(1, 1);
  surface.SetFont(font);
  return surface.TextExtent(text);
}

// Every frame of a video, as our reader reads it.
inline std::vector<FrameBuffer> ReadFrames(const std::string& path) {
  AviReader video(path);
  std::vector<FrameBuffer> frames;
  for (int i = 0; i < video.frame_count(); ++i) frames.push_back(video.ReadFrame(i));
  return frames;
}

}  // namespace aviedit::testing
