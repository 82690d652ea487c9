#include "commands/effects/frame_effects.h"

#include "commands/core/blur_radius.h"
#include "commands/core/opened_video.h"
#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "kernels/angles.h"
#include "kernels/kernels.h"

namespace aviedit {
namespace {

constexpr std::int32_t kEdgeThreshold = 30;

void CheckParams(const FrameEffectParams& params) {
  if (params.effect == FrameEffect::kBlur) RefuseNegativeBlurRadius(params.radius);
}

// Everything that could stop the work halfway is checked here, before any frame changes:
// the picture format, the size the window knows, the range and every frame chunk in it.
void CheckVideo(const AviReader& video, const FrameEffectParams& params) {
  video.RequireTrueColour();
  if (params.expected_header) RequireOpenedFormat(video, *params.expected_header);
  if (params.start < 0) video.CheckFrameNumber(params.start);
  if (params.end >= video.frame_count()) video.CheckFrameNumber(params.end);
  const std::uint64_t rows_bytes =
      static_cast<std::uint64_t>(video.width()) * 3 * static_cast<std::uint64_t>(video.height());
  for (std::int64_t n = params.start; n <= params.end; ++n) {
    if (video.layout().frames[static_cast<std::size_t>(n)].size < rows_bytes) {
      throw Error("Hibas scanline!");
    }
  }
}

FrameBuffer Apply(const FrameEffectParams& params, const FrameBuffer& frame,
                  const BitmapHeader& header, double angle) {
  switch (params.effect) {
    case FrameEffect::kEdges:
      return EdgeFrame(frame, header, kEdgeThreshold);
    case FrameEffect::kBlur:
      return LinearFilterFrame(frame, header, params.radius);
    case FrameEffect::kGray:
      return GrayFrame(frame, header, 0);
    case FrameEffect::kRotate:
      return RotateFrame(frame, header, header.biWidth / 2, header.biHeight / 2, angle);
  }
  throw Error("Internal error: unknown effect");
}

}  // namespace

double EffectRotationAngle(std::int32_t degrees) { return DegreesToRadians(degrees); }

void ApplyFrameEffect(const FrameEffectParams& params, Reporter& reporter) {
  CheckParams(params);
  {
    const AviReader reading(params.video);
    CheckVideo(reading, params);
  }
  if (params.end < params.start) {
    // An empty range: nothing to write, so the file is not even opened for writing.
    reporter.Done("Kesz!");
    return;
  }
  AviReader video(params.video, BinaryFile::Mode::kReadWrite);
  CheckVideo(video, params);

  const BitmapHeader header = video.header();
  const double angle = EffectRotationAngle(params.degrees);
  reporter.SetProgress(params.start, params.end, params.start);
  FrameBuffer frame(video.width(), video.height());
  for (int n = params.start; n <= params.end; ++n) {
    reporter.CheckStop();
    video.ReadFrame(n, frame);
    // The result replaces the frame only once the kernel has made it whole.
    frame = Apply(params, frame, header, angle);
    video.WriteFrame(n, frame);
    reporter.StepProgress(1);
  }
  video.file().Close();
  reporter.Done("Kesz!");
}

}  // namespace aviedit
