#pragma once

#include <string>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"

namespace aviedit::viewing {

struct RepairParams {
  std::string video;
  std::string output = "output.avi";
  bool sound = true;  // false: the copy has no sound stream (--no-sound)
};

// The video to repair, opened (and so salvaged) and checked.
struct RepairInputs {
  RepairParams params;
  AviReader video;
};

// Opens the video to repair; refuses one that is not uncompressed 24-bit, or that cannot be
// salvaged.
[[nodiscard]] RepairInputs OpenRepairInputs(RepairParams params);

// Writes a clean copy of every frame the reader salvaged (a dropped frame as the frame it
// repeats) with the video's sound copied (CopiedSound), says each repair as a message naming the
// file, and ends with "Kesz". Refuses an output over the video before anything is written.
void RepairVideo(RepairInputs inputs, Reporter& reporter);

}  // namespace aviedit::viewing
