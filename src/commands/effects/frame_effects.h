#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit::effects {

// The kernels that can be applied to a range of frames in place.
enum class FrameEffect {
  kEdges,   // edge map, threshold 30
  kBlur,    // box blur of `radius`
  kGray,    // gray, lift 0
  kRotate,  // turned clockwise by `degrees` about the picture's middle
};

struct FrameEffectParams {
  FrameEffect effect = FrameEffect::kGray;
  std::string video;
  // The picture size the window knows the video by; the work refuses a file whose size no
  // longer matches it. Nothing: take the file's own.
  std::optional<BitmapHeader> expected_header;
  std::int32_t start = 1;  // first frame of the range, counted from 0
  std::int32_t end = 100;  // last frame of the range, included
  std::int32_t radius = 3;
  std::int32_t degrees = 90;
  // Whether the frames' old bytes are saved in the video's journal first, so that a stop or
  // a failure puts them back and the change can be undone. Without it a stop leaves the
  // frames before it changed, and an older undo record is dropped.
  bool undo = true;
};

// The video of an effect, opened and checked: for writing when the range holds frames,
// for reading only when it is empty (nothing is written then).
struct FrameEffectInputs {
  FrameEffectParams params;
  AviReader video;
};

// The turn of the rotate effect in radians: degrees / 180 x pi.
[[nodiscard]] double EffectRotationAngle(std::int32_t degrees);

// Opens the video and checks everything that could stop the work halfway, before any frame
// changes: a negative radius, the picture format, the size the window knows, the range and
// every frame chunk in it. A refusal leaves the file untouched.
[[nodiscard]] FrameEffectInputs OpenFrameEffectInputs(FrameEffectParams params);

// The bytes the effect's journal saves: the frame chunks of the range.
[[nodiscard]] std::int64_t JournalBytes(const FrameEffectInputs& inputs);

// What the change is, as an undo names it: "Gray, frames 10–100".
[[nodiscard]] std::string EffectDescription(const FrameEffectParams& params);

// Writes frame n into the video. A test puts a failing disk in its place.
using FrameWrite = std::function<void(AviReader& video, int n, const FrameBuffer& frame)>;

// Rewrites frames start .. end of the video in its own file with the effect's kernel and
// ends with "Kesz!". Every other byte of the file stays. A stop request ends the work
// between two frames. An empty range (end below start) changes nothing and warns so. With
// `undo`, the frames' bytes are saved in the video's journal before the first one changes: a
// stop or a failure then writes them back, so that the video is byte for byte as it was, and
// a completed change leaves the journal as its undo record.
void ApplyFrameEffect(FrameEffectInputs inputs, Reporter& reporter, const FrameWrite& write = {});

}  // namespace aviedit::effects
