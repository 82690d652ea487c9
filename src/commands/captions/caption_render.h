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

// A caption drawn once for one place in frames of one size, to be stamped into every frame
// that shows it: the pixels its glyphs cover, as a mask over the part of the frame the text
// can reach, and the colour they take.
struct DrawnCaption {
  QRect area;   // frame pixels the mask covers
  QImage mask;  // area's size; a pixel is the text's when its alpha is not 0
  Rgb colour;
  // What it was drawn for.
  std::string text;
  CaptionStyle style;
  std::int64_t x = 0, y = 0;
  int frame_width = 0, frame_height = 0;
};

// Draws captions straight into frames, pixel for pixel as an ImageSurface makes them when the
// frame is drawn on it, the text drawn over it and the frame read back, touching only the
// pixels that the glyphs cover: the same font, the same text drawing without antialiasing.
// A caption is laid out and drawn once into a mask and stamped into each frame.
// Keeps the font for the whole run; one painter per thread.
class CaptionPainter {
 public:
  explicit CaptionPainter(const Font& font);

  // The width and height the text takes, as the drawing surface measures it, in the font
  // changed by `style` (italic, bold, underline, strikeout, colour).
  [[nodiscard]] TextSize TextExtent(const std::string& text, const CaptionStyle& style = {});
  // The text drawn with its top-left corner at frame column x, frame row y of a frame of
  // width x height; what falls outside the frame is cut off.
  [[nodiscard]] DrawnCaption Render(int width, int height, std::int64_t x, std::int64_t y,
                                    const std::string& text, const CaptionStyle& style = {});
  // Draws the text into the frame, reusing the caption drawn last when it is the same.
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
  QRect reach_;  // relative to the text's top-left corner, with room to spare
  DrawnCaption last_;
};

// Sets the caption's pixels of the frame, which must have the size it was drawn for.
void Stamp(FrameBuffer& frame, const DrawnCaption& caption);

}  // namespace aviedit::captions
