#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"

namespace aviedit::editing {

struct SplitParams {
  std::string video;
  std::int64_t cut = 1;         // whole seconds
  std::string directory = ".";  // where "output1.avi" and "output2.avi" are written
};

// The two files the split writes into `directory`.
std::string FirstPartPath(const std::string& directory);
std::string SecondPartPath(const std::string& directory);

// Cuts the video after `cut` seconds: its first cut x 25 frames go to "output1.avi" and
// every frame behind them to "output2.avi", copied byte for byte in the order they are
// stored, each part under a fresh header and index at 25 frames per second. A cut below 0
// or not below the video's length in whole seconds is refused ("Vagas ido rossz!"), as are
// a video that is not uncompressed 24-bit, a frame rate that cannot be computed, and an
// output that is the input; nothing is written then. Both parts appear together, once
// both are complete. `directory` is made when it is missing.
void SplitVideo(const SplitParams& params, Reporter& reporter);

}  // namespace aviedit::editing
