/*
 * Checks the path from the bytes of a subtitle file to captions: the encoding is settled, the
 * bytes become UTF-8, NUL characters are refused, and the lines become frame ranges with text. A
 * parsed SubtitleFile answers lookups by frame and also tells its header rate, the encoding used
 * and the lines with unreadable characters; ScaleTo changes its ranges in place. MicroDvdCaption
 * works later, on the text of one line, and turns bars and tags into styled lines. The tests are
 * largely tables of input and expected result, with the system's iconv as an independent measure
 * for the encodings.
 */
#include "commands/captions/subtitle_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/errors.h"
#include "support/fixtures.h"

namespace aviedit::captions {
namespace {

using aviedit::testing::TempDir;
using namespace std::string_literals;

// Names no encoding, so the reader settles it from the bytes. Callers pass temporary strings and
// use the result afterwards, so a SubtitleFile must own its text and not point into the input.
SubtitleFile ParseText(const std::string& text) {
  return SubtitleFile::Parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

struct SubtitleCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string file;
  std::vector<std::pair<std::int64_t, std::string>> captions;  // frame, its caption
};

class SubtitleFormat : public ::testing::TestWithParam<SubtitleCase> {};

// Both ends of a range are included: {0}{49} covers frame 49 but not 50. Where ranges overlap, the
// line that comes first in the file wins, so with {0}{20}First and {10}{30}Second frame 20 shows
// First and frame 21 shows Second. A frame outside every range gives an empty string.
TEST_P(SubtitleFormat, GivesEachFrameItsCaption) {
  const SubtitleFile file = ParseText(GetParam().file);
  for (const auto& [frame, caption] : GetParam().captions) {
    EXPECT_EQ(file.SubtitleForFrame(frame), caption) << "frame " << frame;
  }
}

// The highest 32-bit frame number, used to show that a line with an oversized end still reaches
// it.
constexpr std::int64_t kLastFrame = std::numeric_limits<std::int32_t>::max();

// Malformed lines are read as far as they go. An end field without its closing brace acts as 0, so
// "{0}{Text" shows at frame 0 only and "{10}{20" covers nothing. Digits count up to the first
// other character, so {12ab}{15.9} is 12 to 15. The line {4294967296}{4294967306} would become 0
// to 10 if cut to 32 bits and would then hide "Long" at frame 5.
INSTANTIATE_TEST_SUITE_P(
    Files, SubtitleFormat,
    ::testing::Values(
        SubtitleCase{"crlf_lines",
                     "{0}{49}Hello\r\n{75}{99}World\r\n",
                     {{0, "Hello"},
                      {49, "Hello"},
                      {50, ""},
                      {74, ""},
                      {75, "World"},
                      {99, "World"},
                      {100, ""}}},
        SubtitleCase{"first_covering_line_wins",
                     "{0}{20}First\r\n{10}{30}Second\r\n",
                     {{10, "First"}, {20, "First"}, {21, "Second"}, {31, ""}}},
        SubtitleCase{
            "blank_before_a_field", "{ 10}{ 20}Text", {{9, ""}, {10, "Text"}, {20, "Text"}}},
        SubtitleCase{"end_without_closing_brace_covers_nothing_later",
                     "{10}{20\r\n{0}{99}Next",
                     {{10, "Next"}, {15, "Next"}, {20, "Next"}}},
        SubtitleCase{"no_closing_brace_text_behind_split", "{0}{Text", {{0, "Text"}, {1, ""}}},
        SubtitleCase{"header_and_title_lines_ignored",
                     "MicroDVD subtitles\r\n\r\njunk before{3}{4}Three\r\nA title line\r\n\r\n"
                     "{5}{6}Five",
                     {{3, "Three"}, {4, "Three"}, {5, "Five"}, {7, ""}}},
        SubtitleCase{"tags_and_bars_stay_in_the_line_text",
                     "{100}{150}{y:i}Text|two",
                     {{99, ""}, {100, "{y:i}Text|two"}, {150, "{y:i}Text|two"}}},
        SubtitleCase{"lf_line_ends", "{0}{9}A\n{10}{19}B\n", {{5, "A"}, {15, "B"}, {20, ""}}},
        SubtitleCase{"cr_line_ends", "{0}{9}A\r{10}{19}B\r", {{5, "A"}, {15, "B"}}},
        SubtitleCase{"lf_cr_is_two_line_ends", "{0}{9}A\n\r{10}{19}B", {{5, "A"}, {15, "B"}}},
        SubtitleCase{"empty_file", "", {{0, ""}, {1, ""}}},
        SubtitleCase{"no_opening_brace", "no captions here\r\n}}\r\n", {{0, ""}}},
        SubtitleCase{"hexadecimal_fields",
                     "{$A}{0x14}Hex\r\n{x1e}{X28}More",
                     {{9, ""}, {10, "Hex"}, {20, "Hex"}, {21, ""}, {30, "More"}, {40, "More"}}},
        SubtitleCase{"signed_fields", "{-5}{+3}Signed", {{0, "Signed"}, {3, "Signed"}, {4, ""}}},
        SubtitleCase{"digits_up_to_the_first_other_character",
                     "{12ab}{15.9}Cut\r\n{$1g}{$2z}Hex",
                     {{1, "Hex"}, {2, "Hex"}, {11, ""}, {12, "Cut"}, {15, "Cut"}, {16, ""}}},
        SubtitleCase{"field_without_digits_is_zero", "{abc}{}Zero", {{0, "Zero"}, {1, ""}}},
        SubtitleCase{"fields_beyond_32_bits_do_not_wrap",
                     "{4294967296}{4294967306}Wrap\r\n{0}{99999999999999999999}Long",
                     {{0, "Long"}, {5, "Long"}, {kLastFrame, "Long"}}},
        SubtitleCase{
            "character_26_ends_the_file", "{10}{20}A\r\n\x1a{0}{99}B", {{5, ""}, {10, "A"}}},
        SubtitleCase{"opening_brace_of_first_line_taken_once", "{{1}{5}X", {{1, "X"}, {0, ""}}}),
    [](const ::testing::TestParamInfo<SubtitleCase>& case_info) { return case_info.param.name; });

// The case of a tag's letter sets its reach: {y:i} holds for its own line, {Y:i} for that line and
// those after it. In "{C:$0000FF}{y:b}A|B" both lines are red but only A is bold.
TEST(SubtitleCaption, BarsBreakLinesAndTagsAreAppliedOrRemoved) {
  // Builds the expected style from letters, so "ib" means italic and bold; a missing colour means
  // that no colour tag applies.
  const auto style = [](const char* letters, std::optional<CaptionColour> colour) {
    CaptionStyle made;
    made.italic = std::string_view(letters).find('i') != std::string_view::npos;
    made.bold = std::string_view(letters).find('b') != std::string_view::npos;
    made.underline = std::string_view(letters).find('u') != std::string_view::npos;
    made.strikeout = std::string_view(letters).find('s') != std::string_view::npos;
    made.colour = colour;
    return made;
  };
  // The tag writes its colour as blue, green, red, so $0000ff is pure red.
  const CaptionColour red{255, 0, 0};
  const CaptionStyle italic = style("i", std::nullopt);
  // A colour that cannot be read is flagged instead of being dropped silently. The flag reaches as
  // far as the colour would have: {c:red} marks line A alone, while {C:$0000F}, one digit short,
  // marks A and B.
  CaptionStyle unread;
  unread.colour_unread = true;
  struct Case {
    std::string text;
    std::vector<CaptionLine> lines;
  };
  // Font, size, position and charset tags are removed without effect, while braces that form no
  // known tag stay as text. Empty parts between bars are kept, so "a||b|" gives four lines, and an
  // empty text still gives one empty line.
  const std::vector<Case> cases = {
      {"Tuesday|Kedd", {{"Tuesday", {}}, {"Kedd", {}}}},
      {"{y:i}Text", {{"Text", italic}}},
      {"{y:i}One|Two", {{"One", italic}, {"Two", {}}}},
      {"{Y:i}One|Two", {{"One", italic}, {"Two", italic}}},
      {"A|{y:bI}{c:$0000ff}B", {{"A", {}}, {"B", style("ib", red)}}},
      {"{C:$0000FF}{y:b}A|B", {{"A", style("b", red)}, {"B", style("", red)}}},
      {"{y:u}{y:s}U", {{"U", style("us", std::nullopt)}}},
      {"{f:Arial}{s:20}{P:1}{H:PL}Plain", {{"Plain", {}}}},
      {"{c:red}A|B", {{"A", unread}, {"B", {}}}},
      {"{C:$0000F}A|B", {{"A", unread}, {"B", unread}}},
      {"{notatag}{1:x}{y:i{a}", {{"{notatag}{1:x}{y:i{a}", {}}}},
      {"a||b|", {{"a", {}}, {"", {}}, {"b", {}}, {"", {}}}},
      {"", {{"", {}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(MicroDvdCaption(c.text), c.lines) << c.text;
}

// The first line {0}{0} or {1}{1} with a number is the rate the file was timed for.
TEST(SubtitleFormat, FrameRateHeader) {
  struct Case {
    std::string file;
    std::optional<std::pair<std::int64_t, std::int64_t>> rate;
    std::size_t lines;  // the subtitle lines kept
  };
  // The rate is kept as an exact fraction with the decimals as written: 23.976 is 23976/1000 and
  // 25.000 is 25000/1000, not reduced. An accepted header is taken out of the lines. One that
  // fails, through other frame numbers, trailing text, a zero, a bare point, too many digits or
  // not being first, stays as an ordinary subtitle line, which is why those cases count it.
  const std::vector<Case> cases = {
      {"{1}{1}25.000\r\n{2}{9}A", std::pair<std::int64_t, std::int64_t>{25000, 1000}, 1},
      {"{0}{0} 23.976 \r\n{2}{9}A", std::pair<std::int64_t, std::int64_t>{23976, 1000}, 1},
      {"{1}{1}30\r\n", std::pair<std::int64_t, std::int64_t>{30, 1}, 0},
      {"{1}{2}25\r\n{2}{9}A", std::nullopt, 2},
      {"{2}{2}25\r\n{2}{9}A", std::nullopt, 2},
      {"{1}{1}25 fps\r\n{2}{9}A", std::nullopt, 2},
      {"{1}{1}0\r\n{2}{9}A", std::nullopt, 2},
      {"{1}{1}25.\r\n{2}{9}A", std::nullopt, 2},
      {"{1}{1}1234567\r\n", std::nullopt, 1},
      {"{2}{9}A\r\n{1}{1}25", std::nullopt, 2},
  };
  for (const Case& c : cases) {
    const SubtitleFile file = ParseText(c.file);
    // An ASSERT, because the checks below read through the optional and must not run when it is
    // empty.
    ASSERT_EQ(file.header_rate().has_value(), c.rate.has_value()) << c.file;
    if (c.rate) {
      EXPECT_EQ(file.header_rate()->numerator, c.rate->first) << c.file;
      EXPECT_EQ(file.header_rate()->denominator, c.rate->second) << c.file;
    }
    EXPECT_EQ(file.lines().size(), c.lines) << c.file;
  }
}

// A line covers the video frames that show the times its own frames cover.
TEST(SubtitleFormat, FramesScaledToTheVideosRate) {
  // 25000/1000 and 25/1 are the same rate in different terms, so nothing is scaled and the result
  // is false.
  SubtitleFile same = ParseText("{1}{1}25.000\r\n{10}{19}A");
  EXPECT_FALSE(same.ScaleTo({25, 1}));
  EXPECT_EQ(same.lines(), (std::vector<SubtitleLine>{{10, 19, "A"}}));

  // 29.97 to 25: frame f shows time f / 29.97; frames 30 to 59 are 1.001 s to 2.002 s,
  // which 25-a-second frames 26 (1.04 s) to 50 (2.0 s) show.
  SubtitleFile ntsc = ParseText("{1}{1}29.97\r\n{30}{59}A\r\n{0}{0}B\r\n{-3}{1}C");
  EXPECT_TRUE(ntsc.ScaleTo({25, 1}));
  // A range runs from its first frame to the frame after its last, and both edges round up. For A,
  // 30 x 25 / 29.97 = 25.03 gives 26, and 60 x 25 / 29.97 = 50.05 gives 51, less one for the last
  // frame. For C, -3 becomes -2.50 and so -2, and 2 becomes 1.67, so the last frame is 1.
  EXPECT_EQ(ntsc.lines(), (std::vector<SubtitleLine>{{26, 50, "A"}, {0, 0, "B"}, {-2, 1, "C"}}));

  // 25 to 50: each frame becomes two.
  SubtitleFile slow = ParseText("{0}{0}25\r\n{10}{19}A\r\n{0}{99999999999999}Z");
  EXPECT_TRUE(slow.ScaleTo({50, 1}));
  // Frame 10 starts at 20, and the edge behind frame 19 moves from 20 to 40, so the last frame is
  // 39. The huge end of Z is limited to 2^40 as an edge, which makes its last frame one less.
  EXPECT_EQ(slow.lines(),
            (std::vector<SubtitleLine>{{20, 39, "A"}, {0, (std::int64_t{1} << 40) - 1, "Z"}}));

  // Without a header there is no rate to scale from, so the frames are taken as the video's own.
  SubtitleFile none = ParseText("{10}{19}A");
  EXPECT_FALSE(none.ScaleTo({30, 1}));
  EXPECT_EQ(none.lines(), (std::vector<SubtitleLine>{{10, 19, "A"}}));
}

TEST(SubtitleFormat, FieldValues) {
  // A field is blanks, an optional sign, an optional $, x or 0x, then digits up to the first other
  // character. Without a digit in the right place it is 0: "- 5" has a blank behind the sign and
  // "0xg" no hexadecimal digit. Values beyond 2^40 in either direction stop at that limit instead
  // of wrapping.
  const std::vector<std::pair<std::string, std::int64_t>> fields = {
      {"", 0},
      {"  42", 42},
      {"\t7", 7},
      {"-12", -12},
      {"+$ff", 255},
      {"0x1F", 31},
      {"X10", 16},
      {"0", 0},
      {"0xg", 0},
      {"- 5", 0},
      {"007", 7},
      {"12 34", 12},
      {"$", 0},
      {"-0x10", -16},
      {"99999999999999999999", 1LL << 40},
      {"-99999999999999999999", -(1LL << 40)}};
  for (const auto& [field, value] : fields) {
    EXPECT_EQ(SubtitleFieldValue(field), value) << "'" << field << "'";
  }
}

// The second form holds bytes such as F5 that are not valid UTF-8, which is what makes the reader
// take it as Windows-1250.
TEST(SubtitleEncoding, Utf8AndWindows1250GiveTheSameLetters) {
  const std::string letters = "\xC5\x91 \xC5\xB1 \xC3\xA1 \xC3\xA9 \xC5\x90\xC5\xB0";  // ő ű á é ŐŰ
  EXPECT_EQ(ParseText("{0}{9}" + letters + "\r\n").SubtitleForFrame(0), letters);
  EXPECT_EQ(ParseText("{0}{9}\xF5 \xFB \xE1 \xE9 \xD5\xDB\r\n").SubtitleForFrame(0), letters);
}

// The text in an encoding, through the system's converter.
std::string Encoded(const std::string& utf8, const char* encoding) {
  // The target encoding comes first in iconv_open and the source second.
  iconv_t converter = iconv_open(encoding, "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
  // Room enough for the encodings used here: a UTF-8 byte turns into at most two bytes of UTF-16.
  std::string out(utf8.size() * 4 + 8, '\0');
  // iconv takes a non-const pointer for its input although it only reads from it.
  char* in_at = const_cast<char*>(utf8.data());
  char* out_at = out.data();
  std::size_t in_left = utf8.size(), out_left = out.size();
  EXPECT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), std::size_t(-1)) << encoding;
  iconv_close(converter);
  // iconv has lowered out_left by what it wrote, so this cuts off the unused end of the buffer.
  out.resize(out.size() - out_left);
  return out;
}

struct EncodingCase {
  const char* name;
  const char* iconv_name;  // how the test makes the bytes
  std::string mark;        // the byte-order mark written in front
  // Empty leaves the choice to the reader.
  std::string asked;       // the encoding the reader is given
  std::string letters;     // the caption, UTF-8
  // The encoding the file must report, which differs from the one asked for when a byte-order mark
  // overrules it.
  std::string read_as;
};

// These letters exist in Windows-1250 and the Russian ones in CP1251, so each text can be written
// in its single-byte code page without loss.
const std::string kHungarian = "Kedd \xC5\x91 \xC5\xB1 \xC3\xA1 \xC5\x90\xC5\xB0";  // ő ű á ŐŰ
const std::string kRussian = "\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xBD\xD0\xB8\xD0\xBA";

// Every encoding gives the same captions for the same text, and a mark is never drawn.
TEST(SubtitleEncoding, EveryEncodingGivesTheSameCaptions) {
  const std::vector<EncodingCase> cases = {
      {"utf8", "UTF-8", "", "", kHungarian, "UTF-8"},
      {"utf8_mark", "UTF-8", "\xEF\xBB\xBF", "", kHungarian, "UTF-8"},
      {"utf16le_mark", "UTF-16LE", "\xFF\xFE", "", kHungarian, "UTF-16LE"},
      {"utf16be_mark", "UTF-16BE", "\xFE\xFF", "", kHungarian, "UTF-16BE"},
      {"windows1250", "CP1250", "", "", kHungarian, "Windows-1250"},
      {"cp1251_asked", "CP1251", "", "CP1251", kRussian, "CP1251"},
      {"mark_wins_over_asked", "UTF-16LE", "\xFF\xFE", "CP1251", kRussian, "UTF-16LE"},
      {"utf16le_mark_cyrillic", "UTF-16LE", "\xFF\xFE", "", kRussian, "UTF-16LE"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The line behind character 26 must vanish in every encoding. In UTF-16 that character takes
    // two bytes, so the end of the file has to be found in characters and not in raw bytes.
    const std::string text = "{1}{9}" + c.letters + "\r\n{10}{19}Two|lines\r\n\x1a{0}{99}After";
    // iconv writes no byte-order mark for an encoding whose byte order is named, so the mark is
    // put in front by hand.
    const std::string bytes = c.mark + Encoded(text, c.iconv_name);
    const SubtitleFile file = SubtitleFile::Parse(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, c.asked);
    EXPECT_EQ(file.lines(), (std::vector<SubtitleLine>{{1, 9, c.letters}, {10, 19, "Two|lines"}}));
    EXPECT_EQ(file.encoding(), c.read_as);
    EXPECT_EQ(file.replaced_lines(), std::vector<std::int64_t>{});
  }
}

TEST(SubtitleEncoding, NotTextIsRefused) {
  // The message names the encoding the bytes were read in: 96 is not valid UTF-8, so the picture
  // header is reported as Windows-1250. The lengths and the s suffix are needed because a plain
  // literal would end at its first NUL.
  const std::vector<std::pair<std::string, std::string>> files = {
      {std::string("\0\0\0\0\0\0\0\0", 8), "UTF-8"},
      {std::string("BM\x96\0\0\0\0\0\0\0\x36\0\0\0", 14), "Windows-1250"},
      // UTF-16 without a mark reads as UTF-8 with NULs between the letters.
      {Encoded("{0}{9}Hi", "UTF-16LE"), "UTF-8"},
      // A NUL behind the end-of-file character still tells a picture.
      {std::string("{0}{9}A\x1a\0", 9), "UTF-8"},
      {"\xFF\xFE" + Encoded("{0}{9}A\0"s, "UTF-16LE"), "UTF-16LE"},
  };
  for (const auto& file : files) {
    // Plain references, because a lambda may not capture structured bindings before C++20.
    const std::string& bytes = file.first;
    const std::string& encoding = file.second;
    EXPECT_THAT([&] { static_cast<void>(ParseText(bytes)); },
                ::testing::ThrowsMessage<Error>(::testing::HasSubstr(
                    "The subtitle file is not text (it holds NUL characters when read as " +
                    encoding + ")")))
        << bytes.size();
  }
  // The input is empty, so an unknown encoding name is refused even when there is nothing to
  // decode.
  EXPECT_THAT([&] { static_cast<void>(SubtitleFile::Parse({}, "NO-SUCH-CODE-PAGE")); },
              ::testing::ThrowsMessage<Error>(
                  ::testing::StartsWith("The encoding is not known: NO-SUCH-CODE-PAGE")));
}

// The encoding is left to a guess only without a byte-order mark, for bytes that are not
// valid UTF-8 before the end-of-file character or that hold a NUL byte anywhere.
TEST(SubtitleEncoding, WhenTheEncodingIsAGuess) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{0}{9}plain", false},
      {"{0}{9}\xC5\x91 UTF-8", false},
      {"", false},
      {"\xEF\xBB\xBF{0}{9}\xF5", false},  // a mark decides, whatever follows
      {"\xFF\xFE" + Encoded("{0}{9}A", "UTF-16LE"), false},
      {"\xFE\xFF" + Encoded("{0}{9}A", "UTF-16BE"), false},
      {"{0}{9}\xF5", true},                     // Windows-1250 by the guess
      {"{0}{9}\xC5", true},                     // a sequence cut off by the end
      {Encoded("{0}{9}Hi", "UTF-16LE"), true},  // NUL bytes: UTF-16 without its mark
      {"{0}{9}A\x1a\xF5", false},               // behind the end-of-file character
      {std::string("{0}{9}A\x1a\0", 9), true},
  };
  // Character 26 ends the check for valid UTF-8 but not the search for NUL bytes: F5 behind it
  // leaves the encoding settled, while a NUL behind it makes it a guess.
  for (const auto& [bytes, guessed] : cases) {
    EXPECT_EQ(
        EncodingIsGuessed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
        guessed)
        << ::testing::PrintToString(bytes);
  }
  TempDir dir;
  // A file that cannot be read gives false and no exception, so asking this question first does
  // not hide the later "File not found".
  EXPECT_FALSE(SubtitleFile::EncodingIsGuessed(dir / "missing.sub"));
}

// Bytes that do not decode become U+FFFD, and the file's lines holding one are named.
TEST(SubtitleEncoding, UnreadableCharactersAreReplacedAndTheirLinesNamed) {
  struct Case {
    std::string bytes;
    std::string asked;
    std::string first_caption;
    std::vector<std::int64_t> lines;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF{0}{9}a\xFF"
       "b\r\n\r\n{10}{19}\xC3\r\n",
       "",
       "a\xEF\xBF\xBD"
       "b",
       {1, 3}},
      {"\xFF\xFE{\0"
       "0\0}\0{\0"
       "9\0}\0\x00\xD8x\0"s,
       "",
       "\xEF\xBF\xBD"
       "x",
       {1}},
      {"{0}{9}\x81\n{10}{19}\x98", "", "\xEF\xBF\xBD", {1, 2}},  // unassigned in 1250
      {"{0}{9}\x98ok\n",
       "CP1251",
       "\xEF\xBF\xBD"
       "ok",
       {1}},
  };
  for (const Case& c : cases) {
    const SubtitleFile file = SubtitleFile::Parse(
        {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, c.asked);
    EXPECT_EQ(file.SubtitleForFrame(0), c.first_caption) << c.bytes;
    EXPECT_EQ(file.replaced_lines(), c.lines) << c.bytes;
  }
}

TEST(SubtitleEncoding, OneInvalidSequenceMakesTheWholeFileWindows1250) {
  // C3 A9 would be "é" in UTF-8, but the ő (F5) of the first line is not UTF-8: the file
  // is Windows-1250, where C3 A9 is "Ă©".
  const SubtitleFile file = ParseText("{0}{9}\xF5\r\n{10}{19}\xC3\xA9");
  EXPECT_EQ(file.SubtitleForFrame(0), "\xC5\x91");
  EXPECT_EQ(file.SubtitleForFrame(10), "\xC4\x82\xC2\xA9");
  // Overlong forms and surrogates are not UTF-8 either.
  EXPECT_EQ(SubtitleTextToUtf8("\xC0\xAF"), "\xC5\x94\xC5\xBB");
  // As UTF-8 this would be the surrogate D800. Read as Windows-1250 instead, the three bytes are
  // í, a no-break space and the euro sign.
  EXPECT_EQ(SubtitleTextToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");
  // A valid four-byte sequence passes through unchanged.
  EXPECT_EQ(SubtitleTextToUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

// The Windows-1250 table against the system's own converter, byte by byte.
TEST(SubtitleEncoding, Windows1250TableMatchesIconv) {
  iconv_t converter = iconv_open("UTF-8", "CP1250");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  // Bytes below 80 are plain ASCII in both encodings, so only the upper half needs checking.
  for (int b = 0x80; b <= 0xFF; ++b) {
    // A lone byte from 0x80 up is never valid UTF-8, so it is read as Windows-1250.
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1, out_left = sizeof out;
    // Puts the converter back into its starting state, so that a byte that failed cannot affect
    // the next one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool known = iconv(converter, &in_at, &in_left, &out_at, &out_left) != std::size_t(-1);
    // iconv moved out_at behind the last byte it wrote, so the two pointers bound the result. A
    // byte it refuses is unassigned in the code page and must come out as U+FFFD.
    const std::string expected = known ? std::string(out, out_at) : "\xEF\xBF\xBD";
    EXPECT_EQ(SubtitleTextToUtf8(std::string(1, static_cast<char>(b))), expected)
        << "byte " << std::hex << b;
  }
  iconv_close(converter);
}

TEST(SubtitleFile, ReadFromDiskAndLookedUpAfresh) {
  TempDir dir;
  aviedit::testing::WriteAll(dir / "film.sub", {'{', '2', '}', '{', '4', '}', 'H', 'i'});
  EXPECT_EQ(SubtitleFile::Read(dir / "film.sub").lines(),
            (std::vector<SubtitleLine>{{2, 4, "Hi"}}));
  // Takes the path instead of a parsed file, so a single frame can be looked up without keeping a
  // SubtitleFile.
  EXPECT_EQ(SubtitleForFrame(3, dir / "film.sub"), "Hi");
  EXPECT_EQ(SubtitleForFrame(5, dir / "film.sub"), "");
  EXPECT_THAT([&] { static_cast<void>(SubtitleFile::Read(dir / "missing.sub")); },
              ::testing::ThrowsMessage<Error>(::testing::HasSubstr("File not found")));
  // 96 is not valid UTF-8, so the bytes are read as Windows-1250 and then refused for their NULs.
  // Read puts the path at the end of the message, which Parse cannot do because it sees only
  // bytes.
  aviedit::testing::WriteAll(dir / "picture.bmp", {'B', 'M', 0x96, 0, 0, 0});
  EXPECT_THAT(
      [&] { static_cast<void>(SubtitleFile::Read(dir / "picture.bmp")); },
      ::testing::ThrowsMessage<Error>(::testing::EndsWith(
          "(it holds NUL characters when read as Windows-1250): " + (dir / "picture.bmp"))));
}

}  // namespace
}  // namespace aviedit::captions
