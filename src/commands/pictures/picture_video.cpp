#include "commands/pictures/picture_video.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "commands/core/output_length.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bmp_picture.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {
namespace {

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void CheckParams(const PictureVideoParams& params) {
  // Refuses a negative length before any file is read.
  static_cast<void>(OutputLengthFrames(params.seconds));
  if (params.effect == PictureEffect::kBlur && params.radius < 0) {
    throw Error("The blur radius cannot be negative: " + std::to_string(params.radius));
  }
}

}  // namespace

std::int64_t Ramp(std::int64_t p, std::int64_t frames, std::int64_t k) {
  const long double share = static_cast<long double>(p) / (static_cast<long double>(frames) + 1);
  return RoundHalfEven(share * static_cast<long double>(k));
}

double PictureRotationAngle(std::int32_t turns, std::int64_t frames, std::int64_t k) {
  const std::int64_t degrees = Ramp(360, frames, k) * turns;
  const double turned = -static_cast<double>(degrees);
  return static_cast<double>(static_cast<long double>(turned) / 180 *
                             std::numbers::pi_v<long double>);
}

void MakePictureVideo(const PictureVideoParams& params, Reporter& reporter) {
  CheckParams(params);
  const bool blend = params.effect == PictureEffect::kBlend;
  RefuseOutputOverInput(params.output, params.picture);
  if (blend) RefuseOutputOverInput(params.output, params.second_picture);

  const BmpPicture first = ReadBmpPicture(params.picture);
  std::optional<BmpPicture> second;
  if (blend) {
    second = ReadBmpPicture(params.second_picture);
    if (!HeadersMatch(first.header, second->header)) {
      throw Error("Hiba: A ket kepfile nem osszerakhato!");
    }
  }

  const BitmapHeader& header = first.header;
  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;
  const std::int64_t frames = OutputLengthFrames(params.seconds);
  CheckVideoFits(frames, width, height);
  const auto n = static_cast<std::int32_t>(frames);

  // The rotation's centre: half the sides, rounded halves to even.
  const auto cx = static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(width) / 2));
  const auto cy = static_cast<std::int32_t>(RoundHalfEven(static_cast<long double>(height) / 2));
  const std::int64_t edge_range = std::llabs(std::int64_t{params.start} - std::int64_t{params.end});

  // The fade writes the second picture's header; both pictures have the same size.
  AviWriter writer(params.output, blend ? second->header : header, n);
  reporter.SetProgress(0, n, 1);
  const FrameBuffer& picture = first.pixels;
  for (std::int32_t i = 0; i < n; ++i) {
    reporter.CheckStop();
    const std::int32_t k = i + 1;
    FrameBuffer result;
    switch (params.effect) {
      case PictureEffect::kBlend:
        result = BlendFrames(picture, second->pixels, header, n, i);
        break;
      case PictureEffect::kHue:
        result = HueFrame(picture, header, n, k, params.amount);
        break;
      case PictureEffect::kEdges:
        // The threshold rises from start by up to the range, whichever end is larger.
        result = EdgeFrame(picture, header, ClampToInt32(params.start + Ramp(edge_range, n, k)));
        break;
      case PictureEffect::kGray:
        result = GrayFrame(picture, header, k);
        break;
      case PictureEffect::kRotate:
        result = RotateFrame(picture, header, cx, cy, PictureRotationAngle(params.turns, n, k));
        break;
      case PictureEffect::kBlur:
        result = LinearFilterFrame(picture, header, ClampToInt32(Ramp(params.radius, n, k)));
        break;
    }
    writer.WriteFrame(result);
    reporter.StepProgress(1);
  }
  reporter.CheckStop();
  writer.Finish();
  reporter.Done("Kesz");
}

}  // namespace aviedit
