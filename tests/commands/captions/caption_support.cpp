/*
 * Builds reference captions by drawing frame and text on a surface and copying the frame's
 * rectangle back, so that PlainCaption and SurfaceExtent give pictures and sizes to compare other
 * code with.
 */
#include "caption_support.h"

#include "commands/core/dialog_inputs.h"
#include "drawing/image_surface.h"

namespace aviedit::testing {

void GrabCanvas(DrawingSurface& surface, FrameBuffer& buffer, int left, int top, int right,
                int bottom) {
  buffer = surface.ReadRect(left, top, right - left, bottom - top);
}

FrameBuffer CaptionThroughSurface(DrawingSurface& surface, const FrameBuffer& frame, int x, int y,
                                  const std::string& text) {
  surface.DrawPicture(0, kFrameTop, frame);
  // Drawn after the picture, which would otherwise cover the text.
  surface.DrawText(x, y, text);
  FrameBuffer grabbed;
  GrabCanvas(surface, grabbed, 0, kFrameTop, frame.width(), kFrameTop + frame.height());
  return grabbed;
}

FrameBuffer PlainCaption(const FrameBuffer& frame, const Font& font, int x, int y,
                         const std::string& text) {
  ImageSurface surface(frame.width(), frame.height() + kFrameTop);
  surface.SetFont(font);
  return CaptionThroughSurface(surface, frame, x, y, text);
}

TextSize SurfaceExtent(const Font& font, const std::string& text) {
  // One pixel is enough, as the text is only measured here and never drawn.
  ImageSurface surface(1, 1);
  surface.SetFont(font);
  return surface.TextExtent(text);
}

}  // namespace aviedit::testing
