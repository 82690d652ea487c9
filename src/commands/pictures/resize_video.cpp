#include "commands/pictures/resize_video.h"

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"

namespace aviedit {

BitmapHeader ResizedHeader(const BitmapHeader& source, std::int32_t width, std::int32_t height) {
  BitmapHeader h = source;
  const auto bytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3;
  h.bfSize = bytes + 54;
  h.biWidth = width;
  h.biHeight = height;
  h.biSizeImage = bytes;
  return h;
}

void ResizeVideo(const ResizeParams& params, Reporter& reporter) {
  if (params.width % 4 != 0) {
    throw Error("The new width must be a multiple of 4: " + std::to_string(params.width));
  }
  CheckPictureSize(params.width, params.height, "the new size");
  AviReader input(params.video);
  input.RequireTrueColour();
  RefuseOutputOverInput(params.output, params.video);

  const int count = input.frame_count();
  const BitmapHeader output_header = ResizedHeader(input.header(), params.width, params.height);
  CheckVideoFits(count, params.width, params.height);
  AviWriter writer(params.output, output_header, count);
  reporter.SetProgress(0, count, 1);
  FrameBuffer frame(input.width(), input.height());
  BitmapHeader scaled_header;
  for (int k = 0; k < count; ++k) {
    reporter.CheckStop();
    input.ReadFrame(k, frame);
    const FrameBuffer result =
        ResizeFrame(frame, input.header(), params.width, params.height, scaled_header);
    writer.WriteFrame(result);
    reporter.StepProgress(1);
  }
  reporter.CheckStop();
  writer.Finish();
  reporter.Done("Kesz");
}

}  // namespace aviedit
