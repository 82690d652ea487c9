#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

#include "commands/captions/subtitle_caption.h"
#include "drawing/drawing_surface.h"
#include "formats/frame_buffer.h"

namespace aviedit::captions {

// Draws captions straight into frames, pixel for pixel as an ImageSurface makes them when the
// frame is drawn on it, the text drawn over it and the frame read back, touching only the
// pixels that the glyphs cover: the same font, the same text drawing without antialiasing,
// and the frame's own memory as the picture.
// Keeps the font for the whole run; one painter per thread.
class CaptionPainter {
 public:
  explicit CaptionPainter(const Font& font);

  // The width and height the text takes, as the drawing surface measures it, in the font
  // changed by `style` (italic, bold, underline, strikeout, colour).
  [[nodiscard]] TextSize TextExtent(const std::string& text, const CaptionStyle& style = {});
  // Draws the text with its top-left corner at frame column x, frame row y; what falls
  // outside the frame is cut off.
  void Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y, const std::string& text,
            const CaptionStyle& style = {});

 private:
  // Makes `text` in `style` the current text: its font, Qt form, extent and the box its
  // glyphs can reach.
  void Prepare(const std::string& text, const CaptionStyle& style);

  Font chosen_font_;
  QFont chosen_qfont_;
  QFont font_;
  QFontMetrics metrics_;
  bool prepared_ = false;
  std::string text_;
  CaptionStyle style_;
  QString qtext_;
  TextSize extent_;
  QRect reach_;     // relative to the text's top-left corner, with room to spare
  QImage picture_;  // wraps the frame last drawn on
};

}  // namespace aviedit::captions
