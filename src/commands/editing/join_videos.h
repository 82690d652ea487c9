#pragma once

#include <string>

#include "commands/core/reporter.h"

namespace aviedit::editing {

struct JoinParams {
  std::string first;
  std::string second;
  std::string output = "output.avi";
};

// Writes a video that plays `first` and then `second`: every frame of both, copied byte
// for byte in the order they are stored, under a fresh header and index at 25 frames per
// second. Refuses, before anything is written, two videos of another picture size or bit
// count ("A ket file nem rakhato ossze."), videos that are not uncompressed 24-bit or
// whose frame rate cannot be computed, and an output that is one of the inputs.
void JoinVideos(const JoinParams& params, Reporter& reporter);

}  // namespace aviedit::editing
