#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/core/reporter.h"
#include "formats/bmp_picture.h"

namespace aviedit::pictures {

// Which kernel builds up over the frames of a video made from pictures.
enum class PictureEffect {
  kBlend,   // a cross-fade from the second picture toward the first
  kHue,     // a brightening by a growing amount
  kEdges,   // an edge map whose threshold rises
  kGray,    // the gray picture lifted by the frame number
  kRotate,  // a picture turning a number of times
  kBlur,    // a box blur whose radius grows
};

struct PictureVideoParams {
  PictureEffect effect = PictureEffect::kGray;
  std::string picture;         // the picture (for the blend: the first one)
  std::string second_picture;  // the blend's second picture
  std::int32_t seconds = 5;    // the video has 25 frames a second
  std::int32_t amount = 0;     // hue
  std::int32_t start = 15;     // edges: the first threshold
  std::int32_t end = 40;       // edges: the threshold range is |start - end|
  std::int32_t turns = 5;      // rotate
  std::int32_t radius = 5;     // blur: the radius the ramp approaches
  std::string output = "output.avi";
};

// The value a parameter p has reached at frame k (1 .. frames) of a ramp over `frames`
// frames: p / (frames + 1) first, then times k, in extended precision, rounded halves to
// even. It never quite reaches p: with 125 frames ramp 100 ends at 99.
[[nodiscard]] std::int64_t Ramp(std::int64_t p, std::int64_t frames, std::int64_t k);

// The rotation of frame k of the turning picture, in radians (negative: counter-clockwise
// on screen): ramp(360, k) whole degrees times the number of turns.
[[nodiscard]] double PictureRotationAngle(std::int32_t turns, std::int64_t frames, std::int64_t k);

// The picture(s) of a video to make, read and checked.
struct PictureVideoInputs {
  PictureVideoParams params;
  BmpPicture first;                  // the picture (for the blend: the first one)
  std::optional<BmpPicture> second;  // the blend's second picture
  std::int32_t frames = 0;           // seconds x 25
};

// Reads the picture(s) the video is made from. Refuses a negative length or radius, an
// output over a picture, pictures that do not fit together and a video too large to write,
// before anything is written.
[[nodiscard]] PictureVideoInputs OpenPictureVideoInputs(PictureVideoParams params);

// Writes seconds x 25 frames made from the picture(s), each one kernel call, to
// params.output, and ends with "Kesz".
void MakePictureVideo(PictureVideoInputs inputs, Reporter& reporter);

}  // namespace aviedit::pictures
