#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/captions/subtitle_caption.h"
#include "drawing/drawing_surface.h"
#include "formats/frame_buffer.h"

namespace aviedit::captions {

// What makes a caption readable on any background. A pixel within `outline` pixels of a
// text pixel (dx^2 + dy^2 <= outline^2) that is not text takes the outline colour; with a
// shadow, a pixel `shadow` pixels left and up of a text or outline pixel that is neither
// takes it too. Every pixel is thus the text's colour, the outline's or untouched.
//
// With `antialias` the glyphs' edges are smoothed: the text covers each pixel it touches by
// a = 0 .. 255, and the pixel becomes (text x a + under x (255 - a) + 127) / 255 in each
// channel, in integers, rounded to the nearest (255 is odd, so there is no tie). What lies
// under it is the outline colour where the pixel is outline or shadow by the rule above, a
// pixel the text touches at all counting as a text pixel (so with an outline the outline
// colour lies under every touched pixel); elsewhere the frame's pixel. A fully covered
// pixel is the text's colour; the outline and shadow keep their hard edges.
struct CaptionEdge {
  int outline = 0;                    // pixels; 0 draws none
  std::optional<Rgb> outline_colour;  // unset: black for light text, white for dark
  int shadow = 0;                     // pixels right and down; 0 draws none
  bool antialias = false;             // smooth glyph edges, blended as above
  bool operator==(const CaptionEdge&) const = default;
};

// One channel of a pixel the text covers by `coverage` (0 .. 255): text over `under`,
// rounded to the nearest.
[[nodiscard]] constexpr std::uint8_t BlendChannel(std::uint8_t text, std::uint8_t under,
                                                  std::uint8_t coverage) {
  const unsigned sum = unsigned{text} * coverage + unsigned{under} * (255u - coverage) + 127u;
  return static_cast<std::uint8_t>(sum / 255u);
}

// The outline colour that stands out from the text's: black when the text's luma
// (0.299 R + 0.587 G + 0.114 B) is 128 or more, else white.
[[nodiscard]] Rgb ContrastingColour(Rgb text);

// A caption drawn once for one place in frames of one size, to be stamped into every frame
// that shows it: what each pixel over the part of the frame it can reach becomes.
struct DrawnCaption {
  // kTextOnEdge: a pixel the antialiased text covers in part, over the outline colour.
  enum Kind : std::uint8_t { kUntouched = 0, kText = 1, kEdge = 2, kTextOnEdge = 3 };
  QRect area;                       // frame pixels `kinds` covers; may reach past the frame
  std::vector<std::uint8_t> kinds;  // area's pixels, row by row
  // Antialiased text only (empty otherwise): how much the text covers each of area's
  // pixels, 0 .. 255, row by row.
  std::vector<std::uint8_t> coverage;
  Rgb colour;
  Rgb edge_colour;
  // What it was drawn for.
  std::string text;
  CaptionStyle style;
  std::int64_t x = 0, y = 0;
  int frame_width = 0, frame_height = 0;
};

// Draws captions straight into frames, pixel for pixel as an ImageSurface makes them when the
// frame is drawn on it, the text drawn over it and the frame read back, touching only the
// pixels that the glyphs cover: the same font, the same text drawing without antialiasing
// (unless the edge asks for it).
// A caption is laid out and drawn once into a mask and stamped into each frame.
// Keeps the font for the whole run; one painter per thread.
class CaptionPainter {
 public:
  explicit CaptionPainter(const Font& font, CaptionEdge edge = {});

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
  CaptionEdge edge_;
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
