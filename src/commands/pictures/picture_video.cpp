#include "commands/pictures/picture_video.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "commands/core/blur_radius.h"
#include "commands/core/frame_writing.h"
#include "commands/core/mismatch.h"
#include "commands/core/output_length.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/angles.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"
#include "kernels/threads.h"

namespace aviedit::pictures {
namespace {

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// What every frame of the video is made with, beside the picture(s).
struct FrameSetup {
  std::int32_t frames = 0;  // the video's length
  std::int32_t cx = 0;      // the rotation's centre
  std::int32_t cy = 0;
  std::int64_t edge_range = 0;  // how far the edge threshold rises
};

// Makes frame i (0 .. frames - 1) of the video in `frame`: one kernel call on the picture(s),
// on `threads`. The same buffer comes back frame after frame, so it is allocated once.
void MakePictureFrame(const PictureVideoInputs& inputs, const FrameSetup& setup, std::int32_t i,
                      ThreadPolicy threads, FrameBuffer& frame) {
  const PictureVideoParams& params = inputs.params;
  const std::int32_t frames = setup.frames;
  const FrameBuffer& picture = inputs.first.pixels;
  const BitmapHeader& header = inputs.first.header;
  const std::int32_t k = i + 1;
  switch (params.effect) {
    case PictureEffect::kBlend:
      return BlendFrames(picture, inputs.second->pixels, header, frames, i, threads, frame);
    case PictureEffect::kHue:
      return HueFrame(picture, header, frames, k, params.amount, threads, frame);
    case PictureEffect::kEdges:
      return EdgeFrame(picture, header,
                       ClampToInt32(params.start + Ramp(setup.edge_range, frames, k)), threads,
                       frame);
    case PictureEffect::kGray:
      return GrayFrame(picture, header, k, threads, frame);
    case PictureEffect::kRotate:
      return RotateFrame(picture, header, setup.cx, setup.cy,
                         PictureRotationAngle(params.turns, frames, k), threads, frame);
    case PictureEffect::kBlur:
      return LinearFilterFrame(picture, header, ClampToInt32(Ramp(params.radius, frames, k)),
                               threads, frame);
  }
  throw std::logic_error("Internal error: a picture effect without a kernel");
}

// The rows-in-parallel policy of an effect's kernel: the fade, the hue and the gray are one
// fast pass over the bytes; the others do several steps for each pixel.
ThreadPolicy KernelPolicy(PictureEffect effect) {
  switch (effect) {
    case PictureEffect::kBlend:
    case PictureEffect::kHue:
    case PictureEffect::kGray:
      return kFrameStreamThreads;
    case PictureEffect::kEdges:
    case PictureEffect::kRotate:
    case PictureEffect::kBlur:
      return kPictureThreads;
  }
  return kPictureThreads;
}

}  // namespace

std::int64_t Ramp(std::int64_t p, std::int64_t frames, std::int64_t k) {
  const long double share = static_cast<long double>(p) / (static_cast<long double>(frames) + 1);
  return RoundHalfEven(share * static_cast<long double>(k));
}

double PictureRotationAngle(std::int32_t turns, std::int64_t frames, std::int64_t k) {
  const std::int64_t degrees = Ramp(360, frames, k) * turns;
  const double turned = -static_cast<double>(degrees);
  return DegreesToRadians(turned);
}

PictureVideoInputs OpenPictureVideoInputs(PictureVideoParams params) {
  // A negative length is refused before any file is read.
  const std::int64_t frames = OutputLengthFrames(params.seconds);
  if (params.effect == PictureEffect::kBlur) RefuseNegativeBlurRadius(params.radius);
  const bool blend = params.effect == PictureEffect::kBlend;
  RefuseOutputOverInput(params.output, params.picture);
  if (blend) RefuseOutputOverInput(params.output, params.second_picture);

  BmpPicture first = ReadBmpPicture(params.picture);
  std::optional<BmpPicture> second;
  if (blend) {
    second = ReadBmpPicture(params.second_picture);
    if (!HeadersMatch(first.header, second->header)) {
      throw Error(MismatchText("Hiba: A ket kepfile nem osszerakhato!", params.picture,
                               first.header, params.second_picture, second->header));
    }
  }
  CheckVideoFits(frames, first.header.biWidth, first.header.biHeight);
  return {std::move(params), std::move(first), std::move(second),
          static_cast<std::int32_t>(frames)};
}

void MakePictureVideo(PictureVideoInputs inputs, Reporter& reporter) {
  const PictureVideoParams& params = inputs.params;
  const BitmapHeader& header = inputs.first.header;
  FrameSetup setup;
  setup.frames = inputs.frames;
  // The rotation's centre: half the sides, rounded halves to even.
  setup.cx = static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(header.biWidth) / 2));
  setup.cy =
      static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(header.biHeight) / 2));
  // The threshold rises from start by up to the range, whichever end is larger.
  setup.edge_range = std::llabs(std::int64_t{params.start} - std::int64_t{params.end});
  const std::int32_t n = setup.frames;

  // The fade writes the second picture's header; both pictures have the same size.
  AviWriter writer(params.output, inputs.second ? inputs.second->header : header, n);
  reporter.SetProgress(0, n, 1);
  // Whole frames are shared among the threads; each kernel call runs on the thread that
  // makes its frame, unless there is only one thread or one frame to make.
  const ThreadPolicy kernel = KernelPolicy(params.effect);
  const int threads = FrameThreads(kernel);
  const ThreadPolicy per_frame = FramePolicy(threads, n, kernel);
  std::vector<FrameBuffer> made(FrameSlots(threads));
  MakeFramesInOrder(
      0, n, threads, reporter, [](std::size_t, std::int32_t) {},
      [&](std::size_t slot, std::int32_t i) {
        MakePictureFrame(inputs, setup, i, per_frame, made[slot]);
      },
      [&](std::size_t slot, std::int32_t) { writer.WriteFrame(made[slot]); });
  FinishVideo(writer, reporter, "Kesz");
}

}  // namespace aviedit::pictures
