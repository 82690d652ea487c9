#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

#include "drawing/drawing_surface.h"
#include "formats/frame_buffer.h"

namespace aviedit::captions {

// The surface row where a frame's top row stands: the caption commands' positions are
// surface positions, frame row r at surface row r + 80.
inline constexpr int kFrameTop = 80;

// Reads the surface's rectangle from (left, top) to (right, bottom), right and bottom
// excluded, into `buffer`: row 0 is the rectangle's top row.
void GrabCanvas(DrawingSurface& surface, FrameBuffer& buffer, int left, int top, int right,
                int bottom);

// A frame with a caption made through a drawing surface: the frame drawn at (0, 80), the
// text drawn over it at surface position (x, y) in the surface's font, and the frame's
// rectangle read back. The surface must be at least W x (H + 80) pixels.
FrameBuffer CaptionThroughSurface(DrawingSurface& surface, const FrameBuffer& frame, int x, int y,
                                  const std::string& text);

// Draws captions straight into frames, pixel for pixel as CaptionThroughSurface over an
// ImageSurface makes them, touching only the pixels that the glyphs cover: the same font,
// the same text drawing without antialiasing, and the frame's own memory as the picture.
// Keeps the font for the whole run; one painter per thread.
class CaptionPainter {
 public:
  explicit CaptionPainter(const Font& font);

  // The width and height the text takes, as the drawing surface measures it.
  TextSize TextExtent(const std::string& text);
  // Draws the text with its top-left corner at frame column x, frame row y; what falls
  // outside the frame is cut off.
  void Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y, const std::string& text);

 private:
  // Makes `text` the current text: its Qt form, extent and the box its glyphs can reach.
  void Prepare(const std::string& text);

  Font chosen_font_;
  QFont font_;
  QFontMetrics metrics_;
  bool prepared_ = false;
  std::string text_;
  QString qtext_;
  TextSize extent_;
  QRect reach_;     // relative to the text's top-left corner, with room to spare
  QImage picture_;  // wraps the frame last drawn on
};

}  // namespace aviedit::captions
