#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/captions/caption_render.h"
#include "commands/captions/subtitle_file.h"
#include "commands/core/reporter.h"
#include "drawing/drawing_surface.h"
#include "formats/avi_reader.h"
#include "formats/bitmap_header.h"

namespace aviedit::captions {

// One line of text burnt into every frame ("Egy feliat felillesztése").
struct CaptionParams {
  std::string video;
  std::string output;
  std::string text;  // UTF-8
  // The text's top-left corner in surface coordinates: x is the frame column, y the frame
  // row + 80.
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t seconds = 5;  // the output holds seconds x 25 frames
  bool sound = true;         // false: the output has no sound stream (--no-sound)
  Font font;
  CaptionEdge edge;  // none: the text's pixels alone
  // The opened video's header, when the window has one: a file that no longer holds that
  // picture format is refused.
  std::optional<BitmapHeader> expected_header;
};

// The captions of a subtitle file burnt into the frames they name ("Sub file alá
// illesztése"), each centred 20 pixels above the frame's bottom edge.
struct SubtitleParams {
  std::string video;
  std::string subtitles;
  // The encoding of a subtitle file without a byte-order mark (an iconv name); empty reads
  // UTF-8, or Windows-1250 when the file is not valid UTF-8.
  std::string encoding;
  std::string output;
  std::int64_t seconds = 5;
  bool sound = true;
  Font font;
  CaptionEdge edge;
  std::optional<BitmapHeader> expected_header;
};

// The video a caption command reads, opened and checked: the header its output takes (the
// opened video's, when the window has one) and the number of frames to write.
struct CaptionedVideo {
  AviReader video;
  BitmapHeader header;
  std::int32_t count = 0;
};

struct CaptionInputs {
  CaptionParams params;
  CaptionedVideo video;
};

struct SubtitleInputs {
  SubtitleParams params;
  CaptionedVideo video;
  SubtitleFile subtitles;
};

// Open and check what a caption command reads. Refused before any output exists: a font
// size below 1 or above 1000 points, an outline or shadow below 0 or above 100 pixels, a video that
// is not 24-bit, a length below 0 or beyond the video's frames, an output over an input, a subtitle
// file that cannot be read.
[[nodiscard]] CaptionInputs OpenCaptionInputs(CaptionParams params);
[[nodiscard]] SubtitleInputs OpenSubtitleInputs(SubtitleParams params);

// Write frames 0 .. seconds x 25 - 1 of the video with their captions to the output, with
// the video's sound copied sample for sample (cut at the last frame written when that is not
// the video's last), and end with "Kesz!". Subtitle lines holding characters that could not be read
// are named in a message first.
void BurnCaption(CaptionInputs inputs, Reporter& reporter);
void BurnSubtitles(SubtitleInputs inputs, Reporter& reporter);

// Where a subtitle caption of cx x cy pixels stands in a frame of width x height: centred
// on the middle column, its bottom edge 20 rows above the frame's bottom edge.
struct CaptionPlace {
  std::int64_t x = 0;  // frame column of the text's top-left corner
  std::int64_t y = 0;  // frame row of the text's top-left corner
};
[[nodiscard]] CaptionPlace SubtitlePlace(int width, int height, TextSize extent);

}  // namespace aviedit::captions
