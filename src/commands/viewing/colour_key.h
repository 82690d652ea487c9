#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"
#include "drawing/drawing_surface.h"
#include "formats/avi_reader.h"
#include "formats/bmp_picture.h"

namespace aviedit::viewing {

struct ColourKeyParams {
  std::string video;
  std::string picture = "352288.bmp";
  Rgb key{};
  std::string output = "out.bmp";
};

// The video and the picture of a colour key, opened and checked.
struct ColourKeyInputs {
  ColourKeyParams params;
  AviReader video;
  BmpPicture picture;
};

// The canvas row where the colour-key result is shown.
inline constexpr int kColourKeyTop = 50;

// Opens the video and reads the picture, refusing inputs the key cannot combine: a video
// that is not 24-bit, has fewer than four frames or has another frame size than the
// picture. The key colour plays no part yet: the window asks for it only afterwards.
[[nodiscard]] ColourKeyInputs OpenColourKeyInputs(ColourKeyParams params);

// Takes frame 3 of the video, replaces every pixel whose colour lies within a distance
// of 10 of the key by the picture's pixel at the same place, writes the result as a BMP
// with the picture's header fields and shows it on the canvas. An output that is one of
// the inputs is refused; nothing is written then.
void ColourKey(ColourKeyInputs inputs, Reporter& reporter);

// True when the colour lies within a distance of 10 of the key (squared distance <= 100).
[[nodiscard]] constexpr bool NearKey(Rgb key, std::uint8_t blue, std::uint8_t green,
                                     std::uint8_t red) {
  const int dr = key.red - red;
  const int dg = key.green - green;
  const int db = key.blue - blue;
  return dr * dr + dg * dg + db * db <= 100;
}

}  // namespace aviedit::viewing
