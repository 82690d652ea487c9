/*
 * Checks SRT reading in stages: content decides whether text is SRT, stamps become milliseconds,
 * cues become inclusive frame ranges at 25 frames a second, and tags become a style for each
 * caption line. The format and cue tests go through SubtitleFile::Parse by way of ParseText. The
 * stamp and tag tests call their functions directly, so a failure there points at that stage
 * alone.
 */
#include "commands/captions/subtitle_srt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/captions/subtitle_file.h"

namespace aviedit::captions {
namespace {

SubtitleFile ParseText(const std::string& text) {
  return SubtitleFile::Parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Srt, TheFormatIsChosenByContent) {
  // The first line that is not blank decides: it is a time line, or a number with the time line
  // directly below. A blank line between the two, a short arrow or a time without a fraction makes
  // the text something else.
  const std::vector<std::pair<std::string, bool>> texts = {
      {"1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n", true},
      {"\n\n  \n00:00:01.000 --> 00:00:02.000\nHi", true},
      {"12\n0:0:1,5 --> 0:0:2,25 X1:10 X2:20\nHi", true},
      {"{0}{25}1\n00:00:01,000 --> 00:00:02,000", false},
      {"1\n\n00:00:01,000 --> 00:00:02,000\nHi", false},
      {"1\n00:00:01,000 -> 00:00:02,000\nHi", false},
      {"1\n00:00:01 --> 00:00:02\nHi", false},
      {"", false},
  };
  for (const auto& [text, srt] : texts) {
    EXPECT_EQ(LooksLikeSrt(text), srt) << text;
    // The parser must pick the format by the same rule as LooksLikeSrt, so both are held to one
    // table.
    EXPECT_EQ(ParseText(text).format() == SubtitleFormat::kSrt, srt) << text;
  }
}

TEST(Srt, Stamps) {
  // The fraction is read as a decimal one: ",1" is 100 ms, ".04" is 40 ms, and digits past the
  // third are dropped, so ",12345" is 123 ms. Hours may have three digits, minutes may not.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> stamps = {
      {"00:00:01,000", 1000},
      {"01:02:03,456", 3723456},
      {"0:0:0.04", 40},
      {"00:00:00,1", 100},
      {"00:00:00,12345", 123},
      {"100:00:00,000", 360000000},
      {"00:00:00", std::nullopt},
      {"00:000:00,000", std::nullopt},
      {"00:00:00,", std::nullopt},
      {"a0:00:00,000", std::nullopt},
  };
  for (const auto& [stamp, milliseconds] : stamps) {
    EXPECT_EQ(SrtMilliseconds(stamp), milliseconds) << stamp;
  }
}

// A cue covers frame n when start <= n / 25 < end: a cue ending exactly at n / 25 does not
// cover frame n, one starting there does.
TEST(Srt, CuesCoverTheFramesOfTheirTimes) {
  // One text mixes CRLF, LF and lone CR line ends. The first frame is start * 25 / 1000 rounded
  // up, the last is end * 25 / 1000 rounded up, less one: 10,999 gives 275, and 11,001 gives 276 -
  // 1 = 275.
  const SubtitleFile file = ParseText(
      "1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst\r\n\r\n"
      "2\r\n00:00:02,001 --> 00:00:02,040\r\nOne frame\r\nTwo lines\r\n\r\n"
      "3\n00:00:03,041 --> 00:00:03,080\nNo frame\n\n"
      "4\r00:00:04,000 --> 00:00:03,000\rBackwards\r\r"
      "5\n00:00:10,999 --> 00:00:11,001\nDotted\n"
      "6\n00:00:20,000 --> 00:00:21,000\nNo blank line between\n"
      "7\n00:00:22,000 --> 00:00:23,000\nLast");
  // Cues that cover no frame stay in the list with their last frame below their first, such as 51
  // to 50.
  EXPECT_EQ(file.lines(), (std::vector<SubtitleLine>{{25, 49, "First"},
                                                     {51, 50, "One frame\nTwo lines"},
                                                     {77, 76, "No frame"},
                                                     {100, 74, "Backwards"},
                                                     {275, 275, "Dotted"},
                                                     {500, 524, "No blank line between"},
                                                     {550, 574, "Last"}}));
  EXPECT_EQ(file.SubtitleForFrame(24), "");
  EXPECT_EQ(file.SubtitleForFrame(25), "First");
  EXPECT_EQ(file.SubtitleForFrame(49), "First");
  EXPECT_EQ(file.SubtitleForFrame(50), "");  // ends exactly at 50 / 25
  EXPECT_EQ(file.SubtitleForFrame(51), "");  // 2.04 s is the end of the second cue
  EXPECT_EQ(file.SubtitleForFrame(275), "Dotted");
}

TEST(Srt, TagsStyleTheLinesTheyAreOpenOn) {
  const auto style = [](bool italic, bool bold, std::optional<CaptionColour> colour) {
    CaptionStyle made;
    made.italic = italic;
    made.bold = bold;
    made.colour = colour;
    return made;
  };
  struct Case {
    std::string text;
    std::vector<CaptionLine> lines;
  };
  const CaptionColour red{255, 0, 0};
  CaptionStyle unread;
  unread.colour_unread = true;
  // A tag styles the whole line it is open on, even when it covers one word. A colour name sets
  // only the unread mark, override braces vanish, and angle brackets that form no known tag stay
  // as text.
  const std::vector<Case> cases = {
      {"<i>One</i>\nTwo", {{"One", style(true, false, {})}, {"Two", {}}}},
      {"<i>One\nTwo</i>\nThree",
       {{"One", style(true, false, {})}, {"Two", style(true, false, {})}, {"Three", {}}}},
      {"<B>Bold</B> and <i>it</i>", {{"Bold and it", style(true, true, {})}}},
      {"<font color=\"#FF0000\">Red</font>\nPlain",
       {{"Red", style(false, false, red)}, {"Plain", {}}}},
      {"<font face=\"Arial\">Face</font>", {{"Face", {}}}},
      {"<font color=\"red\">Named</font>", {{"Named", unread}}},
      {"{\\an8}Top <3 x<y>", {{"Top <3 x<y>", {}}}},
      {"", {{"", {}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(SrtCaption(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace aviedit::captions
