/*
 * Burns captions and subtitles into small pattern videos and compares the frames written, pixel
 * for pixel, with the same text drawn on a surface by PlainCaption. A burning test works in its
 * own TempDir: it writes a video there, and a subtitle file if it needs one, opens the inputs,
 * hands them to the matching Burn function with a RecordingReporter and reads the output back.
 * PatternFrame(width, height, i) recomputes frame i of the input, so the expected pictures do not
 * depend on reading in.avi. The videos run at 25 frames a second, so one second of output is 25
 * frames.
 */
#include "commands/captions/caption_work.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "caption_support.h"
#include "commands/core/dialog_inputs.h"
#include "formats/errors.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit::captions {
namespace {

using namespace aviedit::testing;

// What burns the folder's subtitle file `subtitles` into its in.avi, one second long, as
// `output`.
SubtitleParams OneSecondOf(const TempDir& dir, const std::string& subtitles,
                           const std::string& output) {
  // The font keeps its defaults, so a test that builds expected frames takes the font from the
  // returned params and not from a copy of its own.
  SubtitleParams params;
  params.video = dir / "in.avi";
  params.subtitles = dir / subtitles;
  params.output = dir / output;
  params.seconds = 1;
  return params;
}

// Keeps each byte as it is, zeros and those above 0x7F included. A plain literal passed here
// becomes a std::string first and ends at its first zero byte, so text with zeros in it must
// arrive as a std::string that already has its length.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A set, because directory_iterator gives the entries in no fixed order. Tests compare the whole
// set, so a temporary file left beside the output fails them too.
std::set<std::string> FilesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The place is in frame coordinates: x = width / 2 - extent.width / 2 and y = height - 20 -
// extent.height, with each half rounded down by itself. For 320 x 240 and a text of 100 x 13 that
// is 160 - 50 = 110 and 240 - 20 - 13 = 207.
TEST(SubtitlePlace, CentredTwentyRowsAboveTheBottom) {
  struct Case {
    int width, height;
    TextSize extent;
    std::int64_t x, y;
  };
  // The second case has odd sizes: 61 / 2 - 11 / 2 = 30 - 5 = 25. In the third the text is wider
  // than the frame and taller than the room above the margin, so both coordinates go below zero
  // and are not clamped: 20 - 50 = -30 and 20 - 20 - 11 = -11. An empty text of width 0 starts at
  // the middle column, 32.
  for (const Case& c : std::vector<Case>{{320, 240, {100, 13}, 110, 207},
                                         {61, 37, {11, 11}, 25, 6},
                                         {40, 20, {101, 11}, -30, -11},
                                         {64, 48, {0, 13}, 32, 15}}) {
    const CaptionPlace place = SubtitlePlace(c.width, c.height, c.extent);
    EXPECT_EQ(place.x, c.x) << c.width << " " << c.extent.width;
    EXPECT_EQ(place.y, c.y) << c.height << " " << c.extent.height;
  }
}

// A frame width of 62 stores rows padded to 4 bytes; ffmpeg reads the output as we do.
TEST(BurnCaption, WritesEveryFrameWithTheCaption) {
  TempDir dir;
  // Five frames more than the one second asked for, so the output has to stop at 25 and not at the
  // end of the input.
  WritePatternVideo(dir / "in.avi", 62, 30, 30);
  CaptionParams params;
  params.video = dir / "in.avi";
  params.output = dir / "out.avi";
  params.text = "Hi there";
  params.x = 10;
  // A surface row, which counts from kFrameTop: 90 is row 10 of the frame.
  params.y = 90;
  params.seconds = 1;
  params.font.colour = {255, 40, 0};
  RecordingReporter reporter;
  BurnCaption(OpenCaptionInputs(params), reporter);
  // The closing message alone: any warning would be joined in front of it. The progress ends at
  // its maximum, one step for each frame written.
  EXPECT_EQ(reporter.messages(), "Kesz!");
  EXPECT_EQ(reporter.maximum(), 25);
  EXPECT_EQ(reporter.position(), 25);

  const std::vector<FrameBuffer> frames = ReadAllFrames(params.output);
  ASSERT_EQ(frames.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    const FrameBuffer input = PatternFrame(62, 30, i);
    ASSERT_EQ(frames[static_cast<std::size_t>(i)],
              PlainCaption(input, params.font, 10, 90, params.text))
        << "frame " << i;
    // Without this the comparison above would also pass if neither side drew anything.
    ASSERT_FALSE(frames[static_cast<std::size_t>(i)] == input);
  }
  // Two outside checks: ffprobe finds nothing to complain of in the file, and ffmpeg decodes the
  // same pixels as ReadAllFrames, so a mistake shared by this program's writer and reader would
  // show.
  EXPECT_EQ(FfprobeComplaints(params.output), "");
  EXPECT_EQ(DecodeWithFfmpeg(params.output, 62, 30), frames);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.avi", "out.avi"}));
}

// Zero is a valid length, unlike a negative one: the work ends normally and leaves a file that
// AviReader can open.
TEST(BurnCaption, ZeroSecondsWritesAVideoOfNoFrames) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 32, 16, 3);
  CaptionParams params;
  params.video = dir / "in.avi";
  params.output = dir / "out.avi";
  params.text = "x";
  params.seconds = 0;
  RecordingReporter reporter;
  BurnCaption(OpenCaptionInputs(params), reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  EXPECT_EQ(AviReader(params.output).frame_count(), 0);
}

// Keeps the pictures the work shows on the canvas as it goes, and where.
class ShowingReporter : public RecordingReporter {
 public:
  // Keeps a copy of each picture in the order of the calls. places[i] and shown[i] belong to the
  // same call, so the two lists always have the same length.
  void ShowPicture(int x, int y, const FrameBuffer& picture) override {
    places.emplace_back(x, y);
    shown.push_back(picture);
  }
  std::vector<std::pair<int, int>> places;
  std::vector<FrameBuffer> shown;
};

// Each line's caption in the frames it covers, the others as they were; every frame is
// shown where the canvas holds a frame as it is written, in order.
TEST(BurnSubtitles, CaptionsTheFramesEachLineCovers) {
  TempDir dir;
  const int w = 120, h = 48;
  WritePatternVideo(dir / "in.avi", w, h, 130);
  // Both frame numbers of a line are counted from 0 and both are covered: {0}{49} is 50 frames,
  // the first two seconds. Frames 50 to 74 lie between the lines and 100 to 124 after the last.
  WriteAll(dir / "film.sub", Bytes("{0}{49}Hello\r\n{75}{99}World\r\n"));
  SubtitleParams params;
  params.video = dir / "in.avi";
  params.subtitles = dir / "film.sub";
  params.output = dir / "out.avi";
  params.seconds = 5;
  params.font.colour = {250, 250, 250};
  ShowingReporter reporter;
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");

  const std::vector<FrameBuffer> frames = ReadAllFrames(params.output);
  ASSERT_EQ(frames.size(), 125u);
  // Compared with the frames read back from the file, so what is shown is the captioned picture
  // and not the input, and no frame is skipped or shown twice.
  EXPECT_EQ(reporter.shown, frames);
  EXPECT_EQ(reporter.places,
            (std::vector<std::pair<int, int>>(125, std::pair<int, int>{0, kFrameTop})));
  EXPECT_EQ(reporter.position(), 125);
  for (int i = 0; i < 125; ++i) {
    const FrameBuffer input = PatternFrame(w, h, i);
    const std::string text = i <= 49 ? "Hello" : (i >= 75 && i <= 99 ? "World" : "");
    if (text.empty()) {
      ASSERT_EQ(frames[static_cast<std::size_t>(i)], input) << "frame " << i;
      continue;
    }
    // Same placing as SubtitlePlace, but in surface rows: h + 60 is kFrameTop + h - 20. With h =
    // 48 the text's bottom edge is at surface row 108, which is row 28 of the frame.
    const TextSize extent = SurfaceExtent(params.font, text);
    ASSERT_EQ(
        frames[static_cast<std::size_t>(i)],
        PlainCaption(input, params.font, w / 2 - extent.width / 2, h + 60 - extent.height, text))
        << "frame " << i;
    ASSERT_FALSE(frames[static_cast<std::size_t>(i)] == input) << "frame " << i;
  }
  EXPECT_EQ(FfprobeComplaints(params.output), "");
  EXPECT_EQ(DecodeWithFfmpeg(params.output, w, h), frames);
}

// "|" stacks lines upward from where a one-line caption stands, each centred; tags style
// their line; the header line is no caption, and a header of another rate moves the frames.
TEST(BurnSubtitles, LinesTagsAndTheFrameRateHeader) {
  TempDir dir;
  const int w = 96, h = 64;
  WritePatternVideo(dir / "in.avi", w, h, 30);
  // The last line has no line break after it and must still be read. The colour tag holds blue,
  // green and red in that order, so $0000FF is the red {255, 0, 0} expected below.
  WriteAll(dir / "film.sub",
           Bytes("{1}{1}25.000\r\n{0}{4}Tuesday|Kedd\r\n{5}{9}{y:i}{c:$0000FF}Red|{y:b}Bold"));
  WriteAll(dir / "ntsc.sub", Bytes("{1}{1}29.970\r\n{20}{59}Late"));
  SubtitleParams params = OneSecondOf(dir, "film.sub", "out.avi");
  RecordingReporter reporter;
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  const std::vector<FrameBuffer> frames = ReadAllFrames(params.output);

  // Each line in turn, bottom first: its bottom edge on the top edge of the line below.
  const auto stacked = [&](FrameBuffer frame,
                           const std::vector<std::pair<Font, std::string>>& lines) {
    int bottom = h + 60;  // surface row below the lowest line
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      const TextSize extent = SurfaceExtent(line->first, line->second);
      frame = PlainCaption(frame, line->first, w / 2 - extent.width / 2, bottom - extent.height,
                           line->second);
      bottom -= extent.height;
    }
    return frame;
  };
  Font italic_red = params.font;
  italic_red.italic = true;
  italic_red.colour = {255, 0, 0};
  Font bold = params.font;
  bold.bold = true;
  for (int i = 0; i < 10; ++i) {
    // Tags hold for one line only: italic and red must not reach "Bold", nor bold reach "Red".
    const FrameBuffer expected =
        i < 5 ? stacked(PatternFrame(w, h, i), {{params.font, "Tuesday"}, {params.font, "Kedd"}})
              : stacked(PatternFrame(w, h, i), {{italic_red, "Red"}, {bold, "Bold"}});
    EXPECT_EQ(frames[static_cast<std::size_t>(i)], expected) << "frame " << i;
  }
  // Shows that the tags change pixels at all; otherwise the styled comparison could pass with both
  // lines drawn plain.
  EXPECT_FALSE(frames[5] ==
               stacked(PatternFrame(w, h, 5), {{params.font, "Red"}, {params.font, "Bold"}}));
  // The first frame after the last caption, so the end frame 9 is included and nothing carries
  // over.
  EXPECT_EQ(frames[10], PatternFrame(w, h, 10));

  params.subtitles = dir / "ntsc.sub";
  params.output = dir / "ntsc.avi";
  RecordingReporter moved;
  BurnSubtitles(OpenSubtitleInputs(params), moved);
  // Messages are joined by line breaks, so the notice about the rate comes before the closing
  // message, and the work still finishes.
  EXPECT_EQ(moved.messages(),
            "The subtitle file is timed for 29.970 frames a second: its frames are moved to the "
            "video's 25: " +
                params.subtitles + "\nKesz!");
  const std::vector<FrameBuffer> ntsc = ReadAllFrames(params.output);
  // 20 / 29.97 s lies after frame 16's 0.64 s, at frame 17's 0.68 s.
  EXPECT_EQ(ntsc[16], PatternFrame(w, h, 16));
  // The start is rounded up to the first frame not earlier than the line's time: 20 / 29.97 x 25 =
  // 16.7, so 17. The end, 59 / 29.97 x 25 = 49.2, lies beyond the 25 frames written.
  EXPECT_FALSE(ntsc[17] == PatternFrame(w, h, 17));
}

// An SRT file, found by its content whatever its name, burns what the MicroDVD file of the
// same frames and lines burns.
TEST(BurnSubtitles, SrtBurnsLikeMicroDvd) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 80, 48, 30);
  // At 25 frames a second a frame lasts 40 ms, so 40 ms is frame 1 and 200 ms is frame 5. The end
  // time is excluded, unlike a MicroDVD end frame, which makes this {1}{4}; 600 to 680 ms becomes
  // {15}{16} in the same way.
  const std::string srt =
      "1\r\n00:00:00,040 --> 00:00:00,200\r\n<i>Tuesday</i>\r\nKedd\r\n\r\n"
      "2\r\n00:00:00,600 --> 00:00:00,680\r\nLast\r\n";
  // The text is plain ASCII, so a zero byte after each character makes it little-endian UTF-16,
  // and the two bytes in front are its mark. The braces in std::string{c, '\0'} make a string of
  // these two characters, where parentheses would mean a count and a fill character.
  std::string utf16 = "\xFF\xFE";
  for (const char c : srt) utf16 += std::string{c, '\0'};
  WriteAll(dir / "film.sub", Bytes(utf16));
  WriteAll(dir / "same.sub", Bytes("{1}{4}{y:i}Tuesday|Kedd\r\n{15}{16}Last"));
  std::vector<std::vector<FrameBuffer>> burnt;
  for (const char* name : {"film.sub", "same.sub"}) {
    SubtitleParams params = OneSecondOf(dir, name, std::string(name) + ".avi");
    RecordingReporter reporter;
    BurnSubtitles(OpenSubtitleInputs(params), reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!");
    burnt.push_back(ReadAllFrames(params.output));
  }
  EXPECT_EQ(burnt[0], burnt[1]);
  // The frames just outside the captions, 0, 5 and 17, must be untouched. Comparing the two
  // outputs alone would miss an error of one frame made in both.
  EXPECT_EQ(burnt[0][0], PatternFrame(80, 48, 0));
  EXPECT_FALSE(burnt[0][1] == PatternFrame(80, 48, 1));
  EXPECT_EQ(burnt[0][5], PatternFrame(80, 48, 5));
  EXPECT_EQ(burnt[0][17], PatternFrame(80, 48, 17));
}

// A line longer than 4 x width + 256 characters is laid out from its middle that many; a
// file over 64 MiB is refused before it is read.
TEST(BurnSubtitles, OnlyWhatCanShowIsLaidOut) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 16, 24, 30);
  // For a width of 16 the limit is 4 x 16 + 256 = 320 characters: 157 + 1 + 162. The two-byte
  // letter shows that characters are counted and not bytes.
  const std::string middle = std::string(157, 'a') + "\xC5\x91" + std::string(162, 'b');  // 320
  // 45 characters, then the middle 320, then 46, "ő" counted as one.
  const std::string line = std::string(44, 'x') + "\xC5\x91" + middle + std::string(46, 'y');
  WriteAll(dir / "long.sub", Bytes("{0}{9}" + line));
  WriteAll(dir / "middle.sub", Bytes("{0}{9}" + middle));
  // Begins with the 45 characters that are cut from the long line, so other letters fall on the
  // middle of the narrow frame and its picture must differ from that of middle.sub. It proves that
  // the test can tell one stretch of text from another.
  WriteAll(dir / "short.sub", Bytes("{0}{9}" + line.substr(0, 321)));
  std::vector<std::vector<FrameBuffer>> burnt;
  for (const char* name : {"long.sub", "middle.sub", "short.sub"}) {
    SubtitleParams params = OneSecondOf(dir, name, std::string(name) + ".avi");
    RecordingReporter reporter;
    BurnSubtitles(OpenSubtitleInputs(params), reporter);
    burnt.push_back(ReadAllFrames(params.output));
  }
  EXPECT_EQ(burnt[0], burnt[1]);
  EXPECT_FALSE(burnt[2] == burnt[1]);  // 320 characters are laid out whole
  EXPECT_FALSE(burnt[0][0] == PatternFrame(16, 24, 0));

  WriteAll(dir / "big.sub", Bytes("{0}{9}A"));
  // resize_file lengthens the file with zero bytes. One byte over the limit is refused by size,
  // already while the inputs are opened.
  std::filesystem::resize_file(dir / "big.sub", (std::uintmax_t{64} << 20) + 1);
  SubtitleParams params = OneSecondOf(dir, "big.sub", "big.avi");
  EXPECT_THAT([&] { static_cast<void>(OpenSubtitleInputs(params)); },
              ::testing::ThrowsMessage<Error>(::testing::StrEq(
                  "The subtitle file is larger than 64 MiB: " + params.subtitles)));
  // Exactly 64 MiB passes the size check, so the refusal is now about the content.
  std::filesystem::resize_file(dir / "big.sub", std::uintmax_t{64} << 20);
  EXPECT_THAT([&] { static_cast<void>(OpenSubtitleInputs(params)); },
              ::testing::ThrowsMessage<Error>(::testing::HasSubstr("not text")));
}

// The same letters in UTF-8, UTF-8 or UTF-16 behind a mark and Windows-1250 burn the same
// frames; a character that cannot be read is drawn as U+FFFD and its line is named.
TEST(BurnSubtitles, EveryEncodingBurnsTheSameFrames) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 64, 32, 30);
  // The UTF-16 text needs its length, 20 bytes, because of the zeros inside: a mark of 2 bytes and
  // 9 characters of 2. Its literal is split in front of the digit 0, as \0 followed by 0 would be
  // read as one octal escape.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"utf8.sub", "{0}{9}\xC5\x91 \xC3\xA1"},
      {"mark.sub", "\xEF\xBB\xBF{0}{9}\xC5\x91 \xC3\xA1"},
      {"utf16.sub", std::string("\xFF\xFE{\0"
                                "0\0}\0{\0"
                                "9\0}\0\x51\x01 \0\xE1\0",
                                20)},
      {"cp1250.sub", "{0}{9}\xF5 \xE1"},
  };
  std::vector<std::vector<FrameBuffer>> burnt;
  for (const auto& [name, bytes] : files) {
    WriteAll(dir / name, Bytes(bytes));
    SubtitleParams params = OneSecondOf(dir, name, "out-" + name + ".avi");
    RecordingReporter reporter;
    BurnSubtitles(OpenSubtitleInputs(params), reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!") << name;
    burnt.push_back(ReadAllFrames(params.output));
  }
  // Equal outputs prove nothing if no caption was drawn, so this has to hold before the others are
  // compared with the first.
  ASSERT_FALSE(burnt[0][0] == PatternFrame(64, 32, 0));
  for (std::size_t k = 1; k < burnt.size(); ++k) EXPECT_EQ(burnt[k], burnt[0]) << files[k].first;

  WriteAll(dir / "bad.sub", Bytes("{0}{9}\x81\r\n\r\n{10}{19}ok\x98"));
  SubtitleParams params = OneSecondOf(dir, "bad.sub", "bad.avi");
  RecordingReporter reporter;
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_EQ(reporter.messages(),
            "Characters that cannot be read as Windows-1250 are drawn as U+FFFD on lines 1, 3 of "
            "the subtitle file: " +
                params.subtitles + "\nKesz!");
}

// Every refusal comes before any output exists: a file already under the output's name
// stays as it was, nothing else appears, and there is no "Kesz!".
TEST(CaptionWork, RefusalsLeaveNoOutput) {
  // One refused call: `change` spoils one setting of an otherwise valid pair of parameters,
  // `subtitles` picks which of the two works is run, and `message` is a part of the expected text.
  // An empty message fits any text, so those cases check only that an Error is thrown.
  struct Refusal {
    const char* name;
    std::function<void(CaptionParams&, SubtitleParams&, const TempDir&)> change;
    bool subtitles;
    const char* message;
  };
  // Two seconds are 50 frames, more than the 30 there are. The huge length, 2^62 seconds, times 25
  // does not fit in 64 bits, so it must be refused without that product wrapping round to a small
  // number.
  const std::vector<Refusal> refusals = {
      {"negative_length", [](auto& c, auto&, auto&) { c.seconds = -1; }, false,
       "The output length cannot be negative: -1 seconds"},
      {"negative_subtitle_length", [](auto&, auto& s, auto&) { s.seconds = -3; }, true,
       "cannot be negative"},
      {"length_beyond_the_video", [](auto& c, auto&, auto&) { c.seconds = 2; }, false,
       "runs past the end of the video (30 frames)"},
      {"huge_length", [](auto&, auto& s, auto&) { s.seconds = 1LL << 62; }, true,
       "runs past the end"},
      {"output_over_the_video", [](auto& c, auto&, auto&) { c.output = c.video; }, false, ""},
      {"output_over_the_subtitles", [](auto&, auto& s, auto&) { s.output = s.subtitles; }, true,
       ""},
      {"subtitle_file_missing",
       [](auto&, auto& s, const TempDir& d) { s.subtitles = d / "missing.sub"; }, true,
       "File not found"},
      {"video_changed_since_opened",
       [](auto& c, auto&, auto&) { c.expected_header = VideoHeader(64, 30); }, false,
       "The video has changed since it was opened"},
      {"video_changed_for_subtitles",
       [](auto&, auto& s, auto&) { s.expected_header = VideoHeader(62, 31); }, true,
       "The video has changed since it was opened"},
      {"font_size_zero", [](auto& c, auto&, auto&) { c.font.point_size = 0; }, false,
       "The font size must be from 1 to 1000 points"},
      {"not_a_video",
       [](auto& c, auto&, const TempDir& d) {
         WriteAll(d / "in.avi", Bytes("just some text, not a RIFF file"));
         c.video = d / "in.avi";
       },
       false, "Nem Avi file!"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // A new folder for each case, as a case may overwrite its files.
    TempDir dir;
    WritePatternVideo(dir / "in.avi", 62, 30, 30);
    WriteAll(dir / "film.sub", Bytes("{0}{99}Text"));
    WriteAll(dir / "out.avi", Bytes("an earlier output"));
    CaptionParams caption;
    caption.video = dir / "in.avi";
    caption.output = dir / "out.avi";
    caption.text = "Text";
    caption.x = 5;
    caption.y = 90;
    caption.seconds = 1;
    SubtitleParams subtitles;
    subtitles.video = dir / "in.avi";
    subtitles.subtitles = dir / "film.sub";
    subtitles.output = dir / "out.avi";
    subtitles.seconds = 1;
    refusal.change(caption, subtitles, dir);
    // Taken after `change`, which may itself write files: not_a_video replaces in.avi, and the
    // comparison must start from that.
    const std::set<std::string> before = FilesIn(dir);
    const std::vector<std::uint8_t> video = ReadAll(dir / "in.avi");
    const std::vector<std::uint8_t> subtitle_file = ReadAll(dir / "film.sub");

    RecordingReporter reporter;
    // Opening and burning are both inside the lambda, so a refusal may come from either of them.
    EXPECT_THAT(
        [&] {
          if (refusal.subtitles) {
            BurnSubtitles(OpenSubtitleInputs(subtitles), reporter);
          } else {
            BurnCaption(OpenCaptionInputs(caption), reporter);
          }
        },
        ::testing::ThrowsMessage<Error>(::testing::HasSubstr(refusal.message)));
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_EQ(FilesIn(dir), before);
    EXPECT_EQ(ReadAll(dir / "out.avi"), Bytes("an earlier output"));
    EXPECT_EQ(ReadAll(dir / "in.avi"), video);
    EXPECT_EQ(ReadAll(dir / "film.sub"), subtitle_file);
  }
}

// The stop is requested before the work starts, so it is met with no frame finished. It ends in
// Cancelled, with no closing message and neither an output nor a partial file in the folder.
TEST(CaptionWork, AStopRequestWritesNothing) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 32, 16, 30);
  CaptionParams params;
  params.video = dir / "in.avi";
  params.output = dir / "out.avi";
  params.text = "x";
  params.seconds = 1;
  std::stop_source stop;
  stop.request_stop();
  RecordingReporter reporter(stop.get_token());
  EXPECT_THROW(BurnCaption(OpenCaptionInputs(params), reporter), Cancelled);
  EXPECT_EQ(reporter.messages(), "");
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.avi"}));
}

}  // namespace
}  // namespace aviedit::captions
