#pragma once

#include <cstdint>
#include <string>

#include "formats/frame_buffer.h"

namespace aviedit {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A font as the font dialog holds it. The size is in points at 96 pixels per inch.
struct Font {
  std::string family = "MS Sans Serif";
  int point_size = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  Rgb colour{};  // the window-text colour, black
  bool operator==(const Font&) const = default;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

// A picture to draw on, in surface coordinates (x to the right, y down). It works on whole
// pictures: draw a frame, draw or measure text, read a rectangle back.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  // Draws a top-down picture with its top-left pixel at (x, y), in its true colours.
  virtual void DrawPicture(int x, int y, const FrameBuffer& picture) = 0;
  virtual void SetFont(const Font& font) = 0;
  // The width and height `text` (UTF-8) takes in the current font.
  virtual TextSize TextExtent(const std::string& text) = 0;
  // Draws `text` with its top-left corner at (x, y) in the font's colour; the pixels
  // between the glyphs keep their colours.
  virtual void DrawText(int x, int y, const std::string& text) = 0;
  // The rectangle of width x height pixels at (left, top) as a top-down picture.
  virtual FrameBuffer ReadRect(int left, int top, int width, int height) = 0;
};

}  // namespace aviedit
