#pragma once

#include <string>

#include "formats/bitmap_header.h"

namespace aviedit {

// The state that outlives a command: the opened video and the chosen output name.
struct AppState {
  std::string InputFileName;
  std::string OutputFileName;
  bool FrameLoaded = false;
  BitmapHeader CurrentHeader{};
};

}  // namespace aviedit
