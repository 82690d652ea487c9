#pragma once

#include <optional>
#include <string>

#include "commands/core/flow.h"
#include "drawing/drawing_surface.h"
#include "commands/core/reporter.h"
#include "commands/core/window_services.h"

namespace aviedit {

struct ColourKeyParams {
  std::string video;
  std::string picture = "352288.bmp";
  Rgb key{};
  std::string output = "out.bmp";
};

// The canvas row where the colour-key result is shown.
inline constexpr int kColourKeyTop = 50;

// Takes frame 3 of the video, replaces every pixel whose colour lies within a distance
// of 10 of the key by the picture's pixel at the same place, writes the result as a BMP
// with the picture's header fields and shows it on the canvas. The video must hold at
// least four frames of the picture's size; nothing is written otherwise.
void ColourKey(const ColourKeyParams& params, Reporter& reporter);

// True when the colour lies within a distance of 10 of the key (squared distance <= 100).
constexpr bool NearKey(Rgb key, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  const int dr = key.red - red;
  const int dg = key.green - green;
  const int db = key.blue - blue;
  return dr * dr + dg * dg + db * db <= 100;
}

}  // namespace aviedit

namespace aviedit::viewing {

// "Teszt": the video from the open dialog, the key from the colour dialog, the fixed
// picture "352288.bmp" and result "out.bmp" in the current folder.
std::optional<Work> Teszt1Click(WindowServices& services, AppState& state);

}  // namespace aviedit::viewing
