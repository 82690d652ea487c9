/*
 * Drives the two caption commands through scripted dialog answers and checks what they ask, in
 * which order, and which frames they write. A test queues answers in services_, calls a click
 * handler and gets an empty result, an exception or a Work; the output is read back after that
 * Work has been called with a reporter. Expected frames are either drawn by PlainCaption over the
 * known test pattern or burnt by a direct BurnSubtitles call on the same video. Since each dialog
 * takes its answer off a queue, what is left in the queues shows which dialogs ran.
 */
#include "commands/captions/captions_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caption_support.h"
#include "commands/captions/caption_edge_question.h"
#include "commands/captions/caption_encoding_question.h"
#include "commands/captions/caption_work.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit::captions {
namespace {

using namespace aviedit::testing;

// Returns the box titles in the order asked and checks each box's prompt and default text on the
// way. It fits only runs without a refused number, because a box that is asked again offers the
// refused text as its default. The checks are EXPECT and not ASSERT, which would need a function
// returning void.
std::vector<std::string> Titles(const ScriptedServices& services) {
  std::vector<std::string> titles;
  for (const auto& box : services.input_boxes) {
    EXPECT_EQ(box.prompt, box.title);
    EXPECT_EQ(box.default_text, box.title == "Korvonal bekerese"  ? "0"
                                : box.title == "Kodolas bekerese" ? "Windows-1250"
                                                                  : "");
    titles.push_back(box.title);
  }
  return titles;
}

// Starts each test as if a 64 x 32 video were already open, with an output name and one font
// answer waiting.
class CaptionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input has 30 frames while Edit3 asks for 25, so an output of exactly 25 frames shows
    // that the length comes from the edit field and not from the video.
    WritePatternVideo(dir_ / "in.avi", 64, 32, 30);
    state_.InputFileName = dir_ / "in.avi";
    state_.FrameLoaded = true;
    state_.CurrentHeader = AviReader(dir_ / "in.avi").header();
    services_.edits[EditField::kEdit3] = "1";
    services_.edits[EditField::kEdit5] = dir_ / "captioned.avi";
    font_.family = "DejaVu Serif";
    font_.point_size = 10;
    font_.colour = {255, 0, 0};
    // Just one font is queued. A test that opens the font dialog twice must queue another, and a
    // test that expects no font dialog checks that this one is still there.
    services_.font_answers.push_back(font_);
  }

  TempDir dir_;
  AppState state_;
  ScriptedServices services_;
  Font font_;
};

// Both handlers return an empty result before any dialog, each with its own wording. Messages pile
// up in services_, so the second check lists the first message again.
TEST_F(CaptionDialogs, NoVideoOpenAsksNothing) {
  state_.FrameLoaded = false;
  EXPECT_FALSE(Egyfeliatfelillesztse1Click(services_, state_));
  EXPECT_EQ(services_.messages, std::vector<std::string>{"Please open a file!"});
  EXPECT_FALSE(Subfilealillesztse1Click(services_, state_));
  EXPECT_EQ(services_.messages,
            (std::vector<std::string>{"Please open a file!", "Please open an input file"}));
  EXPECT_TRUE(services_.input_boxes.empty());
  EXPECT_EQ(services_.font_answers.size(), 1u);  // the font dialog was not shown
}

// The font, the outline (its default: none), then the text, x and y (surface positions:
// y 90 is frame row 10); the output is named by Edit5 and is 25 x Edit3 frames long.
TEST_F(CaptionDialogs, CaptionAsksFontTextXYThenWritesEdit5) {
  services_.input_answers = {"0", "Felirat", "10", "90"};
  std::optional<Work> work = Egyfeliatfelillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  EXPECT_EQ(Titles(services_), (std::vector<std::string>{"Korvonal bekerese", "Szoveg bekeres",
                                                         "x bekerese", "y bekerese"}));
  EXPECT_TRUE(services_.font_answers.empty());
  EXPECT_TRUE(services_.messages.empty());

  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "captioned.avi");
  // An ASSERT, because the loop below indexes 25 frames and would read past the end of a shorter
  // vector.
  ASSERT_EQ(frames.size(), 25u);
  // Each output frame is compared with the pattern of its own number, so a skipped, repeated or
  // reordered input frame fails as well as a misplaced caption.
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(frames[static_cast<std::size_t>(i)],
              PlainCaption(PatternFrame(64, 32, i), font_, 10, 90, "Felirat"));
  }
}

// A number box repeats until its text parses, without going back to earlier questions. Here x
// takes "abc" and then "10", while y takes "1O" (with a letter O), "9 0" and then "90", so seven
// answers feed seven boxes.
TEST_F(CaptionDialogs, ARefusedNumberAsksItsBoxAgainKeepingTheTextAndFont) {
  services_.input_answers = {"0", "Text", "abc", "10", "1O", "9 0", "90"};
  std::optional<Work> work = Egyfeliatfelillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  EXPECT_EQ(services_.messages,
            (std::vector<std::string>{"x bekerese: 'abc' is not a valid integer value",
                                      "y bekerese: '1O' is not a valid integer value",
                                      "y bekerese: '9 0' is not a valid integer value"}));
  std::vector<std::string> titles;
  // The default is recorded beside the title because Titles() would fail on the refused texts that
  // the repeated boxes offer.
  for (const auto& box : services_.input_boxes)
    titles.push_back(box.title + "|" + box.default_text);
  EXPECT_EQ(titles, (std::vector<std::string>{"Korvonal bekerese|0", "Szoveg bekeres|",
                                              "x bekerese|", "x bekerese|abc", "y bekerese|",
                                              "y bekerese|1O", "y bekerese|9 0"}));
  EXPECT_TRUE(services_.font_answers.empty());  // the font dialog ran once
  // The caption is burnt with the text and the font chosen before the refused boxes.
  RecordingReporter reporter;
  (*work)(reporter);
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "captioned.avi");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0], PlainCaption(PatternFrame(64, 32, 0), font_, 10, 90, "Text"));
}

// Cancel in a coordinate box throws Cancelled instead of returning an empty result, and no output
// file may be left behind.
TEST_F(CaptionDialogs, CancelInANumberBoxEndsTheCaption) {
  // The first round cancels the x box when it is first shown; the second cancels the y box when it
  // comes back after the refused "1O".
  for (const std::vector<std::string>& answer :
       {std::vector<std::string>{"0", "Text", ScriptedServices::kCancel},
        std::vector<std::string>{"0", "Text", "10", "1O", ScriptedServices::kCancel}}) {
    services_.input_answers = {answer.begin(), answer.end()};
    // Each round takes one font and SetUp queued only one, so the second round needs this.
    services_.font_answers.push_back(font_);
    EXPECT_THROW(static_cast<void>(Egyfeliatfelillesztse1Click(services_, state_)), Cancelled);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "captioned.avi"));
}

// Edit3 is a field and not a question, so there is no box to ask again: the NumberError leaves the
// handler. Its message has no box title in front, unlike the refusals shown for x and y.
TEST_F(CaptionDialogs, AnOutputLengthThatDoesNotParseEndsTheCaption) {
  services_.input_answers = {"0", "Text", "10", "90"};
  services_.edits[EditField::kEdit3] = "five";
  EXPECT_THAT([&] { static_cast<void>(Egyfeliatfelillesztse1Click(services_, state_)); },
              ::testing::ThrowsMessage<NumberError>(
                  ::testing::StrEq("'five' is not a valid integer value")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "captioned.avi"));
}

// The font answer left in the queue shows that the file is asked for before the font. Unlike
// Cancel in a coordinate box, this Cancel gives an empty result and no exception.
TEST_F(CaptionDialogs, SubtitlesCancelledOpenDialogEndsQuietly) {
  services_.open_answers.push_back(std::nullopt);
  EXPECT_FALSE(Subfilealillesztse1Click(services_, state_));
  EXPECT_TRUE(services_.messages.empty());
  EXPECT_EQ(services_.font_answers.size(), 1u);
}

// No input answer is queued, so the outline box counts as cancelled, and the handler still returns
// a Work.
TEST_F(CaptionDialogs, SubtitlesAskFileThenFontThenWriteEdit5) {
  // Spells {3}{9}Sub. Both ends are included, so frames 3 to 9 carry the caption and frames 2 and
  // 10 do not.
  WriteAll(dir_ / "film.sub", {'{', '3', '}', '{', '9', '}', 'S', 'u', 'b'});
  services_.open_answers.push_back(dir_ / "film.sub");
  std::optional<Work> work = Subfilealillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  EXPECT_TRUE(services_.open_answers.empty());
  EXPECT_TRUE(services_.font_answers.empty());
  EXPECT_EQ(Titles(services_), std::vector<std::string>{"Korvonal bekerese"});  // Cancel: none

  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "captioned.avi");
  ASSERT_EQ(frames.size(), 25u);
  // The text is centred on the 64-pixel width, hence 32 less half its width. Its height is taken
  // off as well, so the bottom edge stays put whatever the font measures.
  const TextSize extent = SurfaceExtent(font_, "Sub");
  for (int i = 0; i < 25; ++i) {
    const FrameBuffer input = PatternFrame(64, 32, i);
    const FrameBuffer expected =
        (i >= 3 && i <= 9)
            ? PlainCaption(input, font_, 32 - extent.width / 2, 32 + 60 - extent.height, "Sub")
            : input;
    ASSERT_EQ(frames[static_cast<std::size_t>(i)], expected) << "frame " << i;
  }
}

// The outline question's answer: pixels, an "s" behind for a shadow, an "a" for smoothed
// glyph edges.
TEST_F(CaptionDialogs, TheOutlineQuestionOutlinesTheSubtitles) {
  struct Case {
    std::string answer;
    CaptionEdge edge;
  };
  // The shadow is as wide as the outline but at least 1, so "3s" gives 3 and "0S" gives 1. Letters
  // may be of either case and in either order, an empty answer means no outline, and "$2" is read
  // as hexadecimal.
  for (const Case& c : std::vector<Case>{{"0", {}},
                                         {"", {}},
                                         {"2", {2, std::nullopt, 0}},
                                         {"3s", {3, std::nullopt, 3}},
                                         {"0S", {0, std::nullopt, 1}},
                                         {"$2", {2, std::nullopt, 0}},
                                         {"a", {0, std::nullopt, 0, true}},
                                         {"2sa", {2, std::nullopt, 2, true}},
                                         {"2As", {2, std::nullopt, 2, true}}}) {
    EXPECT_EQ(CaptionEdgeFromAnswer(c.answer), c.edge) << c.answer;
  }
  // The number must come first and a letter may appear once: "s2" and "2ss" leave something that
  // is not a number.
  EXPECT_THROW(static_cast<void>(CaptionEdgeFromAnswer("s2")), NumberError);
  EXPECT_THROW(static_cast<void>(CaptionEdgeFromAnswer("2ss")), NumberError);
  // 101 parses, so here it is the range that refuses it, with a message of its own.
  EXPECT_THAT([] { static_cast<void>(CaptionEdgeFromAnswer("101")); },
              ::testing::ThrowsMessage<Error>(
                  ::testing::StrEq("The outline must be from 0 to 100 pixels: 101")));

  WriteAll(dir_ / "film.sub", {'{', '0', '}', '{', '9', '}', 'S', 'u', 'b'});
  services_.open_answers.push_back(dir_ / "film.sub");
  services_.input_answers = {"2s"};
  std::optional<Work> work = Subfilealillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  RecordingReporter reporter;
  (*work)(reporter);
  // The same job without the dialogs. The edge is what "2s" stands for and one second matches
  // Edit3, so both files must hold equal frames.
  SubtitleParams params;
  params.video = dir_ / "in.avi";
  params.subtitles = dir_ / "film.sub";
  params.output = dir_ / "work.avi";
  params.seconds = 1;
  params.font = font_;
  params.edge = {2, std::nullopt, 2};
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_EQ(ReadAllFrames(dir_ / "captioned.avi"), ReadAllFrames(dir_ / "work.avi"));
}

// A subtitle file whose bytes do not settle its encoding is asked about right after it is
// chosen; the answer names the code page, and Cancel, an empty answer or the default keep
// the reading as Windows-1250. Files with a byte-order mark, in UTF-8 or missing are not
// asked about.
TEST_F(CaptionDialogs, ASubtitleFileNotInUtf8AsksItsEncoding) {
  const std::vector<std::uint8_t> timing = {'{', '0', '}', '{', '9', '}'};
  // Writes the shared timing {0}{9} followed by the given bytes and returns the path, so files
  // made this way differ only in how their caption is encoded.
  const auto file = [&](const std::string& name, const std::vector<std::uint8_t>& text) {
    std::vector<std::uint8_t> bytes = timing;
    bytes.insert(bytes.end(), text.begin(), text.end());
    WriteAll(dir_ / name, bytes);
    return std::string(dir_ / name);
  };
  const std::string cyrillic = file("cyrillic.sub", {0xD0, 0x96, 0xD0, 0xB8});  // UTF-8
  const std::string hungarian = file("hungarian.sub", {0xC5, 0x91, 0xC5, 0xB1});
  WriteAll(dir_ / "utf16.sub", {'{', 0, '0', 0, '}', 0, '{', 0, '9', 0, '}', 0, 0x16, 0x04});
  WriteAll(dir_ / "marked.sub",
           {0xFF, 0xFE, '{', 0, '0', 0, '}', 0, '{', 0, '9', 0, '}', 0, 0x16, 0x04, 0x38, 0x04});
  struct Case {
    std::string subtitles;
    std::vector<std::string> answers;  // the encoding's, then the outline's
    bool asked;
    std::string same_as;  // the file whose frames come out
  };
  // All files are written while this table is built, before the loop starts, so later rows can
  // reuse w1250.sub. C6 E8 in CP1251 and D0 96 D0 B8 in UTF-8 are the same two letters, as are F5
  // FB in Windows-1250 and C5 91 C5 B1 in UTF-8.
  const std::vector<Case> cases = {
      {file("cp1251.sub", {0xC6, 0xE8}), {"CP1251"}, true, cyrillic},
      {dir_ / "utf16.sub", {"UTF-16LE"}, true, file("zhe.sub", {0xD0, 0x96})},
      {file("w1250.sub", {0xF5, 0xFB}), {ScriptedServices::kCancel}, true, hungarian},
      {dir_ / "w1250.sub", {" windows-1250 "}, true, hungarian},
      {dir_ / "w1250.sub", {""}, true, hungarian},
      {cyrillic, {}, false, cyrillic},
      {dir_ / "marked.sub", {}, false, cyrillic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitles + " " + (c.answers.empty() ? "" : c.answers[0]));
    // Boxes pile up across rounds, so without this the titles of earlier cases would be compared
    // too.
    services_.input_boxes.clear();
    services_.font_answers = {font_};
    services_.open_answers = {c.subtitles};
    services_.input_answers.assign(c.answers.begin(), c.answers.end());
    std::optional<Work> work = Subfilealillesztse1Click(services_, state_);
    ASSERT_TRUE(work);
    std::vector<std::string> asked = {"Korvonal bekerese"};
    // The encoding is asked before the outline.
    if (c.asked) asked.insert(asked.begin(), "Kodolas bekerese");
    EXPECT_EQ(Titles(services_), asked);
    RecordingReporter reporter;
    (*work)(reporter);
    SubtitleParams params;
    params.video = dir_ / "in.avi";
    params.subtitles = c.same_as;
    params.output = dir_ / "expected.avi";
    params.seconds = 1;
    params.font = font_;
    BurnSubtitles(OpenSubtitleInputs(params), reporter);
    const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "captioned.avi");
    EXPECT_EQ(frames, ReadAllFrames(dir_ / "expected.avi"));
    // Two outputs without any caption would also be equal, so frame 0 must differ from the bare
    // pattern.
    EXPECT_FALSE(frames[0] == PatternFrame(64, 32, 0));
  }
  // Blanks around the answer are dropped. Windows-1250, in any letter case, becomes the empty
  // string, which leaves the choice to the reader.
  EXPECT_EQ(SubtitleEncodingFromAnswer("\tUTF-16BE "), "UTF-16BE");
  EXPECT_EQ(SubtitleEncodingFromAnswer("WINDOWS-1250"), "");

  // A missing file is not asked about: the work says it cannot be read.
  services_.input_boxes.clear();
  services_.font_answers = {font_};
  services_.open_answers = {dir_ / "missing.sub"};
  std::optional<Work> work = Subfilealillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  EXPECT_EQ(Titles(services_), std::vector<std::string>{"Korvonal bekerese"});
  RecordingReporter reporter;
  EXPECT_THROW((*work)(reporter), Error);
}

// The opened video replaced by another picture format after it was opened.
TEST_F(CaptionDialogs, VideoReplacedSinceOpenedIsRefused) {
  services_.input_answers = {"0", "Text", "10", "90"};
  std::optional<Work> work = Egyfeliatfelillesztse1Click(services_, state_);
  ASSERT_TRUE(work);
  // The swap from 64 to 32 pixels wide happens between the click and the work, so only a check
  // made when the work runs can notice it. Nothing may be reported or written by then.
  WritePatternVideo(dir_ / "in.avi", 32, 32, 30);
  RecordingReporter reporter;
  EXPECT_THROW((*work)(reporter), Error);
  EXPECT_EQ(reporter.messages(), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "captioned.avi"));
}

}  // namespace
}  // namespace aviedit::captions
