#include "commands/captions/caption_work.h"

#include "commands/captions/caption_render.h"
#include "commands/captions/subtitle_file.h"
#include "commands/core/opened_video.h"
#include "commands/core/output_length.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit::captions {
namespace {

constexpr int kLargestPointSize = 1000;

// The video must still hold the picture format that the window opened: the output's
// header and every frame are made for that size.
void CheckVideo(const AviReader& video, const std::optional<BitmapHeader>& expected) {
  video.RequireTrueColour();
  if (expected) RequireOpenedFormat(video, *expected);
}

// The number of frames an output length asks for, refused when it is negative or runs
// past the video's last frame.
std::int32_t OutputFrames(std::int64_t seconds, const AviReader& video) {
  const std::int64_t asked = OutputLengthFrames(seconds);
  const std::int64_t frames = video.frame_count();
  if (asked > frames) {
    throw Error("The output length of " + std::to_string(seconds) +
                " seconds runs past the end of the video (" + std::to_string(frames) +
                " frames): " + video.path());
  }
  return static_cast<std::int32_t>(asked);
}

void CheckFont(const Font& font) {
  if (font.point_size < 1 || font.point_size > kLargestPointSize) {
    throw Error("The font size must be from 1 to " + std::to_string(kLargestPointSize) +
                " points: " + std::to_string(font.point_size));
  }
}

// Writes frames 0 .. count - 1 of the video, each passed through `caption` first, and
// ends with "Kesz!". The frame buffer is made once and reused for every frame.
template <typename Caption>
void WriteCaptionedFrames(AviReader& video, const std::string& output, const BitmapHeader& header,
                          std::int32_t count, Reporter& reporter, Caption&& caption) {
  reporter.CheckStop();
  reporter.SetProgress(0, count, 0);
  AviWriter writer(output, header, count);
  FrameBuffer frame(video.width(), video.height());
  for (std::int32_t i = 0; i < count; ++i) {
    reporter.CheckStop();
    video.ReadFrame(i, frame);
    caption(i, frame);
    writer.WriteFrame(frame);
    reporter.ShowPicture(0, kFrameTop, frame);
    reporter.StepProgress(1);
  }
  writer.Finish();
  reporter.Done("Kesz!");
}

}  // namespace

CaptionPlace SubtitlePlace(int width, int height, TextSize extent) {
  // Both halvings round down; the extent is never negative.
  return {width / 2 - extent.width / 2, static_cast<std::int64_t>(height) - 20 - extent.height};
}

void BurnCaption(const CaptionParams& params, Reporter& reporter) {
  CheckFont(params.font);
  AviReader video(params.video);
  CheckVideo(video, params.expected_header);
  const std::int32_t count = OutputFrames(params.seconds, video);
  RefuseOutputOverInput(params.output, params.video);

  CaptionPainter painter(params.font);
  const std::int64_t row = params.y - kFrameTop;
  WriteCaptionedFrames(
      video, params.output, params.expected_header.value_or(video.header()), count, reporter,
      [&](std::int32_t, FrameBuffer& frame) { painter.Draw(frame, params.x, row, params.text); });
}

void BurnSubtitles(const SubtitleParams& params, Reporter& reporter) {
  CheckFont(params.font);
  AviReader video(params.video);
  CheckVideo(video, params.expected_header);
  const std::int32_t count = OutputFrames(params.seconds, video);
  RefuseOutputOverInput(params.output, params.video);
  RefuseOutputOverInput(params.output, params.subtitles);
  const SubtitleFile subtitles = SubtitleFile::Read(params.subtitles);

  CaptionPainter painter(params.font);
  const int width = video.width();
  const int height = video.height();
  WriteCaptionedFrames(video, params.output, params.expected_header.value_or(video.header()), count,
                       reporter, [&](std::int32_t i, FrameBuffer& frame) {
                         const std::string& text = subtitles.SubtitleForFrame(i);
                         if (text.empty()) return;
                         const CaptionPlace place =
                             SubtitlePlace(width, height, painter.TextExtent(text));
                         painter.Draw(frame, place.x, place.y, text);
                       });
}

}  // namespace aviedit::captions
