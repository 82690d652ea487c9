#include "commands/captions/caption_work.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/captions/caption_render.h"
#include "commands/captions/subtitle_file.h"
#include "commands/core/dialog_inputs.h"
#include "commands/core/frame_writing.h"
#include "commands/core/opened_video.h"
#include "commands/core/output_length.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/threads.h"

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

void CheckEdge(const CaptionEdge& edge) {
  constexpr int kWidest = 100;
  if (edge.outline < 0 || edge.outline > kWidest) {
    throw Error("The outline must be from 0 to " + std::to_string(kWidest) +
                " pixels: " + std::to_string(edge.outline));
  }
  if (edge.shadow < 0 || edge.shadow > kWidest) {
    throw Error("The shadow must be from 0 to " + std::to_string(kWidest) +
                " pixels: " + std::to_string(edge.shadow));
  }
}

void CheckFont(const Font& font) {
  if (font.point_size < 1 || font.point_size > kLargestPointSize) {
    throw Error("The font size must be from 1 to " + std::to_string(kLargestPointSize) +
                " points: " + std::to_string(font.point_size));
  }
}

// Opens the video to caption and refuses, in this order, a font size out of range, a video
// that is not 24-bit or no longer holds the opened picture format, a length beyond its
// frames, and an output over it.
CaptionedVideo OpenCaptionedVideo(const std::string& path, const Font& font,
                                  const std::optional<BitmapHeader>& expected, std::int64_t seconds,
                                  const std::string& output) {
  CheckFont(font);
  AviReader video(path);
  CheckVideo(video, expected);
  const std::int32_t count = OutputFrames(seconds, video);
  RefuseOutputOverInput(output, path);
  const BitmapHeader header = expected.value_or(video.header());
  return {std::move(video), header, count};
}

// The captions stamped into a frame, drawn once and shared by every frame that shows them:
// nothing changes them while frames are stamped, so the threads share them as they are.
using FrameCaptions = std::shared_ptr<const std::vector<DrawnCaption>>;

// Writes frames 0 .. count - 1 of the video, each with the captions `captions_for(i)` gives
// stamped into it (none for a null pointer), and ends with "Kesz!". Whole frames are shared
// among the threads: each frame is read and its captions found in order, one frame at a
// time, so `captions_for` may keep what it drew last and draw only when the captions
// change; the stamping goes on side by side, and the frames are written in order.
template <typename CaptionsFor>
void WriteCaptionedFrames(CaptionedVideo& captioned, const std::string& output, bool keep_sound,
                          Reporter& reporter, CaptionsFor&& captions_for) {
  AviReader& video = captioned.video;
  PassOnRepairs(video, reporter);
  reporter.CheckStop();
  reporter.SetProgress(0, captioned.count, 0);
  AviWriter writer(output, captioned.header, captioned.count,
                   keep_sound ? WarnedTrack(SoundOfFirstFrames(video, captioned.count), reporter)
                              : SoundTrack{});
  // Stamping a caption is a light kernel, a pass over the rows it covers: reading and
  // writing the frames set the pace.
  const int threads = FrameThreads(kFrameStreamThreads);
  const std::size_t frame_slots = FrameSlots(threads);
  std::vector<FrameBuffer> frames(frame_slots);
  std::vector<FrameCaptions> captions(frame_slots);
  MakeFramesInOrder(
      0, captioned.count, threads, reporter,
      [&](std::size_t slot, std::int32_t i) {
        if (frames[slot].empty()) frames[slot] = FrameBuffer(video.width(), video.height());
        video.ReadFrame(i, frames[slot]);
        captions[slot] = captions_for(i);
      },
      [&](std::size_t slot, std::int32_t) {
        if (!captions[slot]) return;
        for (const DrawnCaption& caption : *captions[slot]) Stamp(frames[slot], caption);
      },
      [&](std::size_t slot, std::int32_t) {
        writer.WriteFrame(frames[slot]);
        reporter.ShowPicture(0, kFrameTop, frames[slot]);
        captions[slot].reset();
      });
  writer.Finish();
  reporter.Done("Kesz!");
}

// Names the lines of the file holding characters that could not be read, the first ten.
void ReportReplacedLines(const SubtitleFile& file, const std::string& path, Reporter& reporter) {
  const std::vector<std::int64_t>& lines = file.replaced_lines();
  if (lines.empty()) return;
  constexpr std::size_t kNamed = 10;
  std::string named;
  for (std::size_t k = 0; k < lines.size() && k < kNamed; ++k) {
    named += (k == 0 ? "" : ", ") + std::to_string(lines[k]);
  }
  if (lines.size() > kNamed) named += " and " + std::to_string(lines.size() - kNamed) + " more";
  reporter.Message("Characters that cannot be read as " + file.encoding() +
                   " are drawn as U+FFFD on line" + (lines.size() == 1 ? " " : "s ") + named +
                   " of the subtitle file: " + path);
}

// Warns when no caption of the file shows in the `count` frames written: the file holds no
// caption line at all, or none of its lines with text covers one of those frames.
void WarnWhenNoLineShows(const SubtitleFile& file, std::int32_t count, const std::string& path,
                         Reporter& reporter) {
  if (file.lines().empty()) {
    reporter.Warning(
        "The subtitle file holds no caption line; the frames are written "
        "without captions: " +
        path);
    return;
  }
  if (count <= 0) return;
  const bool shows = std::any_of(file.lines().begin(), file.lines().end(), [&](const auto& line) {
    return !line.text.empty() && line.start <= line.end && line.end >= 0 && line.start < count;
  });
  if (!shows) {
    reporter.Warning("No caption of the subtitle file falls within frames 0 to " +
                     std::to_string(count - 1) +
                     "; the frames are written without captions: " + path);
  }
}

// Warns of the captions whose colour tag names a colour that cannot be read: they are
// drawn in the chosen colour instead.
void WarnOfUnreadColours(const SubtitleFile& file, const std::string& path, Reporter& reporter) {
  const SubtitleLine* first = nullptr;
  std::size_t more = 0;
  for (const SubtitleLine& line : file.lines()) {
    // Only a tag can name a colour; most lines hold none and are not laid out here.
    if (line.text.find_first_of("{<") == std::string::npos) continue;
    const std::vector<CaptionLine> lines = file.CaptionLines(line);
    if (std::none_of(lines.begin(), lines.end(),
                     [](const CaptionLine& l) { return l.style.colour_unread; })) {
      continue;
    }
    if (first == nullptr) {
      first = &line;
    } else {
      ++more;
    }
  }
  if (first == nullptr) return;
  reporter.Warning("The colour of a tag cannot be read in the caption of frames " +
                   std::to_string(first->start) + " to " + std::to_string(first->end) +
                   (more == 0 ? std::string() : " and " + std::to_string(more) + " more") +
                   "; the chosen colour is used: " + path);
}

// The rate the video was made for, 25 frames a second when its header does not say.
FrameRate VideoRate(const AviReader& video) {
  const AviStreamHeader& stream = video.stream_header();
  if (stream.dwRate == 0 || stream.dwScale == 0) return {};
  return {stream.dwRate, stream.dwScale};
}

std::string RateText(FrameRate rate) {
  std::string text = std::to_string(rate.numerator);
  if (rate.denominator != 1) {
    text += '/';
    text += std::to_string(rate.denominator);
  }
  return text;
}

// The part of a caption line that is laid out in a frame `width` wide: all of it up to
// 4 x width + 256 characters (code points), more than any frame shows of a line centred on
// it; a longer line keeps that many from its middle, so that its middle stays in the middle.
std::string_view LaidOutPart(std::string_view text, int width) {
  const std::size_t keep = 4 * static_cast<std::size_t>(std::max(width, 0)) + 256;
  if (text.size() <= keep) return text;  // never more characters than bytes
  const auto starts_character = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts_character(i)) ++characters;
  }
  if (characters <= keep) return text;
  // The byte where character `n` starts, or the end.
  const auto character_start = [&](std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (starts_character(i) && seen++ == n) return i;
    }
    return text.size();
  };
  const std::size_t first = (characters - keep) / 2;
  const std::size_t begin = character_start(first);
  const std::size_t end = character_start(first + keep);
  return text.substr(begin, end - begin);
}

// Draws the lines of a caption once for frames of width x height, each centred on the
// frame's middle column: the last where a caption of one line stands, each other line with
// its bottom edge on the top edge of the line below it.
std::vector<DrawnCaption> RenderCaptionLines(CaptionPainter& painter, int width, int height,
                                             const std::vector<CaptionLine>& lines) {
  std::vector<DrawnCaption> drawn;
  std::int64_t bottom = 0;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::string text(LaidOutPart(line->text, width));
    const TextSize extent = painter.TextExtent(text, line->style);
    CaptionPlace place = SubtitlePlace(width, height, extent);
    if (line != lines.rbegin()) place.y = bottom - extent.height;
    drawn.push_back(painter.Render(width, height, place.x, place.y, text, line->style));
    bottom = place.y;
  }
  return drawn;
}

}  // namespace

CaptionPlace SubtitlePlace(int width, int height, TextSize extent) {
  // Both halvings round down; the extent is never negative.
  return {width / 2 - extent.width / 2, static_cast<std::int64_t>(height) - 20 - extent.height};
}

CaptionInputs OpenCaptionInputs(CaptionParams params) {
  CheckEdge(params.edge);
  CaptionedVideo video = OpenCaptionedVideo(params.video, params.font, params.expected_header,
                                            params.seconds, params.output);
  return {std::move(params), std::move(video)};
}

SubtitleInputs OpenSubtitleInputs(SubtitleParams params) {
  CheckEdge(params.edge);
  CaptionedVideo video = OpenCaptionedVideo(params.video, params.font, params.expected_header,
                                            params.seconds, params.output);
  RefuseOutputOverInput(params.output, params.subtitles);
  SubtitleFile subtitles = SubtitleFile::Read(params.subtitles, params.encoding);
  return {std::move(params), std::move(video), std::move(subtitles)};
}

void BurnCaption(CaptionInputs inputs, Reporter& reporter) {
  const CaptionParams& params = inputs.params;
  CaptionPainter painter(params.font, params.edge);
  // The same caption in every frame, drawn once.
  const FrameCaptions caption = std::make_shared<const std::vector<DrawnCaption>>(
      1, painter.Render(inputs.video.video.width(), inputs.video.video.height(), params.x,
                        params.y - kFrameTop, params.text));
  WriteCaptionedFrames(inputs.video, params.output, params.sound, reporter,
                       [&](std::int32_t) { return caption; });
}

void BurnSubtitles(SubtitleInputs inputs, Reporter& reporter) {
  const SubtitleParams& params = inputs.params;
  ReportReplacedLines(inputs.subtitles, params.subtitles, reporter);
  const FrameRate rate = VideoRate(inputs.video.video);
  if (inputs.subtitles.ScaleTo(rate)) {
    reporter.Message("The subtitle file is timed for " + inputs.subtitles.header_text() +
                     " frames a second: its frames are moved to the video's " + RateText(rate) +
                     ": " + params.subtitles);
  }
  WarnWhenNoLineShows(inputs.subtitles, inputs.video.count, params.subtitles, reporter);
  WarnOfUnreadColours(inputs.subtitles, params.subtitles, reporter);
  CaptionPainter painter(params.font, params.edge);
  const int width = inputs.video.video.width();
  const int height = inputs.video.video.height();
  // The captions of the line shown last, drawn once for every frame the line covers.
  const SubtitleLine* shown = nullptr;
  FrameCaptions drawn;
  WriteCaptionedFrames(
      inputs.video, params.output, params.sound, reporter, [&](std::int32_t i) -> FrameCaptions {
        const SubtitleLine* line = inputs.subtitles.LineForFrame(i);
        if (line == nullptr || line->text.empty()) return nullptr;
        if (line != shown) {
          drawn = std::make_shared<const std::vector<DrawnCaption>>(
              RenderCaptionLines(painter, width, height, inputs.subtitles.CaptionLines(*line)));
          shown = line;
        }
        return drawn;
      });
}

}  // namespace aviedit::captions
