#include "commands/pictures/resize_video.h"

#include <utility>

#include "commands/core/frame_writing.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"

namespace aviedit::pictures {

ResizeInputs OpenResizeInputs(ResizeParams params) {
  AviReader video(params.video);
  video.RequireTrueColour();
  return {std::move(params), std::move(video)};
}

void ResizeVideo(ResizeInputs inputs, Reporter& reporter) {
  const ResizeParams& params = inputs.params;
  if (params.width % 4 != 0) {
    throw Error("The new width must be a multiple of 4: " + std::to_string(params.width));
  }
  CheckPictureSize(params.width, params.height, "the new size");
  RefuseOutputOverInput(params.output, params.video);

  AviReader& input = inputs.video;
  const int count = input.frame_count();
  CheckVideoFits(count, params.width, params.height);
  // The output's header by the kernel's header rule, before the first frame: the writer
  // lays out the file from it. Each frame's scaling fills in the same header again.
  BitmapHeader output_header = ResizedHeader(input.header(), params.width, params.height);
  AviWriter writer(params.output, output_header, count);
  reporter.SetProgress(0, count, 1);
  FrameBuffer frame(input.width(), input.height());
  WriteFrames(writer, count, reporter, [&](std::int32_t k) {
    input.ReadFrame(k, frame);
    return ResizeFrame(frame, input.header(), params.width, params.height, output_header);
  });
  FinishVideo(writer, reporter, "Kesz");
}

}  // namespace aviedit::pictures
