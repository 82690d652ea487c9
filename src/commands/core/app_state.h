#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/core/reporter.h"
#include "formats/bitmap_header.h"

namespace aviedit {

// The state that outlives a command: the opened video and the chosen output name.
struct AppState {
  std::string InputFileName;
  std::string OutputFileName;
  bool FrameLoaded = false;
  BitmapHeader CurrentHeader{};
};

// The file work of a command, ready to run on a worker thread once its dialogs are done.
using Work = std::function<void(Reporter&)>;

// A command's dialog flow: asks on the window's thread, then gives the work to run, or
// nothing when it ended in the dialogs (a message shown, a dialog cancelled).
using DialogFlow = std::function<std::optional<Work>()>;

}  // namespace aviedit
