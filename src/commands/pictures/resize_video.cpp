#include "commands/pictures/resize_video.h"

#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "commands/core/opened_video.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"
#include "kernels/threads.h"

namespace aviedit::pictures {

ResizeInputs OpenResizeInputs(ResizeParams params) {
  AviReader video = OpenTrueColourVideo(params.video);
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
  PassOnRepairs(input, reporter);
  const int count = input.frame_count();
  // A resized copy of no frames would be of no use, and an exit status of success would hide
  // that the input holds nothing.
  if (count == 0) throw Error("The video holds no frames to resize: " + input.path());
  CheckVideoFits(count, params.width, params.height);
  // The output's header by the kernel's header rule, before the first frame: the writer
  // lays out the file from it. Each frame's scaling fills in the same header again.
  BitmapHeader output_header = ResizedHeader(input.header(), params.width, params.height);
  AviWriter writer(params.output, output_header, count,
                   params.sound ? WarnedTrack(CopiedSound(input), reporter) : SoundTrack{});
  reporter.SetProgress(0, count, 1);
  // Whole frames are shared among the threads, each read in turn and scaled on one thread,
  // unless there is only one thread or one frame.
  const int threads = ThreadCount();
  const ThreadPolicy per_frame = FramePolicy(threads, count, kPictureThreads);
  const BitmapHeader input_header = input.header();
  const std::size_t slots = FrameSlots(threads);
  std::vector<FrameBuffer> frames(slots);
  std::vector<FrameBuffer> scaled(slots);
  std::vector<BitmapHeader> headers(slots);
  MakeFramesInOrder(
      0, count, threads, reporter,
      [&](std::size_t slot, std::int32_t k) {
        if (frames[slot].empty()) frames[slot] = FrameBuffer(input.width(), input.height());
        input.ReadFrame(k, frames[slot]);
      },
      [&](std::size_t slot, std::int32_t) {
        scaled[slot] = ResizeFrame(frames[slot], input_header, params.width, params.height,
                                   headers[slot], per_frame);
      },
      [&](std::size_t slot, std::int32_t) { writer.WriteFrame(scaled[slot]); });
  FinishVideo(writer, reporter, "Kesz");
}

}  // namespace aviedit::pictures
