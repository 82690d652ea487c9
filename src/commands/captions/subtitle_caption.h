#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aviedit::captions {

struct CaptionColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const CaptionColour&) const = default;
};

// How one line of a caption is drawn, beyond the chosen font.
struct CaptionStyle {
  bool italic = false;
  bool bold = false;
  bool underline = false;
  bool strikeout = false;
  std::optional<CaptionColour> colour;  // the font's colour when unset
  bool colour_unread = false;           // a colour tag named a colour that cannot be read
  bool operator==(const CaptionStyle&) const = default;
};

// One line of a caption as it is drawn: its text, UTF-8 without tags, and its style.
struct CaptionLine {
  std::string text;
  CaptionStyle style;
  bool operator==(const CaptionLine&) const = default;
};

// A MicroDVD caption as lines, top to bottom. "|" breaks the lines. A tag is "{", a letter,
// ":", a value without braces and "}"; every tag is removed from the text. These are
// honoured, a lower-case letter for the line it stands in, a capital for every line:
//   {y:STYLE} with the letters i (italic), b (bold), u (underline), s (strikeout);
//   {c:$BBGGRR} the colour, blue first, in hexadecimal; any other value keeps the
//   font's colour and marks the line's style `colour_unread`.
// Other tags (font, size, position, charset) are removed without effect.
[[nodiscard]] std::vector<CaptionLine> MicroDvdCaption(std::string_view text);

}  // namespace aviedit::captions
