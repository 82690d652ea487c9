#pragma once

#include <cstdint>
#include <string>

#include "commands/core/reporter.h"
#include "commands/editing/chosen_video.h"
#include "formats/avi_reader.h"

namespace aviedit::editing {

struct SplitParams {
  std::string video;
  std::int64_t cut = 1;         // whole seconds
  std::string directory = ".";  // where "output1.avi" and "output2.avi" are written
  bool sound = true;            // false: the parts have no sound stream (--no-sound)
};

// The video of a split, opened and checked.
struct SplitInputs {
  SplitParams params;
  AviReader video;
};

// The two files the split writes into `directory`.
[[nodiscard]] std::string FirstPartPath(const std::string& directory);
[[nodiscard]] std::string SecondPartPath(const std::string& directory);

// Checks the split of `video` (opened when it was chosen; its path is params.video) and
// refuses, in this order: a cut below 0 ("Vagas ido rossz!"), an output that is the input,
// a video that cannot be opened, is not uncompressed 24-bit or whose frame rate cannot be
// computed, and a cut not below the video's length in whole seconds ("Vagas ido rossz!").
[[nodiscard]] SplitInputs OpenSplitInputs(SplitParams params, ChosenVideo video);
// The same, opening params.video itself.
[[nodiscard]] SplitInputs OpenSplitInputs(SplitParams params);

// Cuts the video after `cut` seconds: its first cut x 25 frames go to "output1.avi" and
// every frame behind them to "output2.avi", copied byte for byte in the order they are
// stored, each part under a fresh header and index at 25 frames per second, and each with
// its own sound: cut at the first sample of the first frame of the second part (CutSound;
// sound that cannot be cut is left out, with a message that says so). `directory`
// is made when it is missing (and removed again when the split fails). Both parts are
// written whole before either is put in place, and then put in place together
// (CommitTogether): a failure, a stop or a kill leaves both old or both new.
void SplitVideo(SplitInputs inputs, Reporter& reporter);

}  // namespace aviedit::editing
