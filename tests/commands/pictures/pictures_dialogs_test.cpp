// The picture and resizing commands' dialog flows: what they ask, in which order, and the
// work they hand over.
#include "commands/pictures/pictures_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit::pictures {
namespace {

using testing::BmpBytes;
using testing::FlatFrame;
using testing::ScriptedServices;
using testing::TempDir;
using testing::WriteAll;

using Box = std::vector<std::string>;  // title, prompt, default text

// Flattens the recorded input boxes, in the order they were asked, so that one EXPECT_EQ checks
// count, order and texts together and a failure prints both sequences.
std::vector<Box> Boxes(const ScriptedServices& services) {
  std::vector<Box> boxes;
  for (const auto& b : services.input_boxes) boxes.push_back({b.title, b.prompt, b.default_text});
  return boxes;
}

// One row per command. The three tests below loop over the same rows, so a new command is covered
// by adding one; the boxes and answers of a row stand in the order in which they are asked and
// given.
struct PictureCase {
  const char* name;
  Flow flow;
  int pictures;
  bool box_before_picture;  // the box is asked before the open dialog
  std::vector<Box> boxes;
  std::vector<std::string> answers;
  int last_frame_byte;  // of a black picture, one second long
};

// The table is built on the first call and lives until the process ends, so the reference handed
// out stays valid for the loops that use it.
const std::vector<PictureCase>& PictureCases() {
  static const std::vector<PictureCase> cases = {
      {"Blend2pictures1Click", Blend2pictures1Click, 2, false, {}, {}, 0},
      {"Addhue1Click",
       Addhue1Click,
       1,
       false,
       {{"Hue megadasa", "Kérem írja be mennyi fényt adjak hozzá: ", "0"}},
       {"100"},
       96},  // ramp(100, 25) over 25 frames
      {"Sharpe1Click",
       Sharpe1Click,
       1,
       false,
       {{"Adja meg az elteres elejet: ", "Adja meg az elteres elejet: ", "15"},
        {"Adja meg az elteres veget: ", "Adja meg az veget: ", "40"}},
       {"0", "0"},
       255},  // threshold 0: every pixel an edge
      {"Graypicture1Click", Graypicture1Click, 1, false, {}, {}, 25},
      {"RotatePicture1Click",
       RotatePicture1Click,
       1,
       true,
       {{"Korok szama: ", "Korok szama", "5"}},
       {"3"},
       0},
      {"LinearFiltering1Click",
       LinearFiltering1Click,
       1,
       false,
       {{"Sugar megadasa: ", "Kerem adjon meg egy sugarat", "5"}},
       {"2"},
       0},
  };
  return cases;
}

// The flow only asks; the Work it returns writes the video when it is called. The boxes are
// therefore checked before the work runs, and the file after it. With "1" in Edit3 the output must
// hold 25 frames, numbered 0 to 24.
TEST(PictureDialogs, AskTheirBoxesAndWriteEdit3TimesTwentyFiveFramesToTheOutputName) {
  TempDir dir;
  WriteAll(dir / "black.bmp", BmpBytes(FlatFrame(8, 4, 0, 0, 0)));
  for (const PictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    ScriptedServices services;
    services.edits[EditField::kEdit3] = "1";
    // Blend2pictures1Click takes two pictures and gets the same black file twice, so its last
    // frame is black too.
    for (int i = 0; i < c.pictures; ++i) services.open_answers.push_back(dir / "black.bmp");
    services.input_answers.assign(c.answers.begin(), c.answers.end());
    AppState state;
    // The temporary directory is shared by the whole loop, so the output is named after the case;
    // otherwise a file left by an earlier command could pass for this one's.
    state.OutputFileName = dir / (std::string(c.name) + ".avi");
    std::optional<Work> work = c.flow(services, state);
    // An empty optional must not be dereferenced below, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(work);
    EXPECT_EQ(Boxes(services), c.boxes);
    EXPECT_TRUE(services.messages.empty());
    RecordingReporter reporter;
    (*work)(reporter);
    EXPECT_EQ(reporter.messages(), "Kesz");
    AviReader video(state.OutputFileName);
    ASSERT_EQ(video.frame_count(), 25);
    // Frame 24 is the last of the 25. For Addhue1Click the expected byte is 24 * 100 / 25 = 96:
    // the ramp is still one step of 4 short of the 100 that was typed.
    EXPECT_EQ(video.ReadFrame(24).pixel(3, 1)[0], c.last_frame_byte);
  }
}

// A cancelled open dialog gives an empty optional, not an exception or a message. Only
// RotatePicture1Click has asked its box by then, so it expects one box and the other commands
// none.
TEST(PictureDialogs, CancelledPictureEndsQuietlyAfterOnlyTheBoxesAskedBeforeIt) {
  for (const PictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Cancels at each open dialog in turn: a command with two pictures runs twice, once cancelled
    // at the first and once after the first was answered.
    for (int cancel_at = 0; cancel_at < c.pictures; ++cancel_at) {
      ScriptedServices services;
      // The test creates no x.bmp, so the flow has to reach the next dialog without needing the
      // file to be there.
      for (int i = 0; i < cancel_at; ++i) services.open_answers.push_back(dir / "x.bmp");
      services.open_answers.push_back(std::nullopt);
      AppState state;
      state.OutputFileName = dir / "out.avi";
      EXPECT_FALSE(c.flow(services, state));
      EXPECT_EQ(services.input_boxes.size(), c.box_before_picture ? c.boxes.size() : 0u);
      EXPECT_TRUE(services.messages.empty());
    }
    // The directory was empty at the start, so this catches an output as well as a leftover
    // temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// Pins the order of the steps: text in Edit3 that is no integer throws out of the flow before the
// boxes that come after the picture. No p.bmp is written here, so the number error must also come
// before any complaint about the picture.
TEST(PictureDialogs, Edit3IsConvertedBeforeTheBoxesThatFollowThePicture) {
  for (const PictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    ScriptedServices services;
    services.edits[EditField::kEdit3] = "five";
    for (int i = 0; i < c.pictures; ++i) services.open_answers.push_back("p.bmp");
    AppState state;
    // The cast drops the returned optional on purpose; what counts is the exception's type and its
    // exact text.
    EXPECT_THAT([&] { static_cast<void>(c.flow(services, state)); },
                ::testing::ThrowsMessage<NumberError>(
                    ::testing::Eq("'five' is not a valid integer value")));
    EXPECT_EQ(services.input_boxes.size(), c.box_before_picture ? c.boxes.size() : 0u);
  }
}

// "-1" is a valid integer, so the flow accepts it and still returns a Work. The refusal comes when
// that work runs, and it must leave no file under the output name.
TEST(PictureDialogs, NegativeLengthIsRefusedWithNoOutput) {
  TempDir dir;
  WriteAll(dir / "p.bmp", BmpBytes(FlatFrame(8, 4, 0, 0, 0)));
  ScriptedServices services;
  services.edits[EditField::kEdit3] = "-1";
  services.open_answers.push_back(dir / "p.bmp");
  AppState state;
  state.OutputFileName = dir / "out.avi";
  std::optional<Work> work = Graypicture1Click(services, state);
  ASSERT_TRUE(work);
  RecordingReporter reporter;
  EXPECT_THROW((*work)(reporter), Error);
  EXPECT_FALSE(std::filesystem::exists(state.OutputFileName));
}

// Gives each test its own directory with a video of 12 x 6 pixels and two frames, and an AppState
// that looks as if that video had been opened. The 12 and 6 come back as the default texts of the
// boxes.
class ResizingFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePatternVideo(dir_ / "in.avi", 12, 6, 2);
    state_.InputFileName = dir_ / "in.avi";
    state_.OutputFileName = dir_ / "out.avi";
    state_.FrameLoaded = true;
  }
  TempDir dir_;
  AppState state_;
  ScriptedServices services_;
};

// 322 leaves 2 when divided by 4, and "1O" ends in a letter, so both are refused and the width is
// asked three times before 320 passes. The height is asked after that, with its own default.
TEST_F(ResizingFlow, AWidthNotAMultipleOfFourIsAskedAgainWithAMessageThenTheHeight) {
  services_.input_answers = {"322", "1O", "320", "240"};
  std::optional<Work> work = Resizing1Click(services_, state_);
  ASSERT_TRUE(work);
  // The box comes back holding what was typed, after a message that says why.
  EXPECT_EQ(Boxes(services_), (std::vector<Box>{{"Szelesseg: ", "Szelesseg", "12"},
                                                {"Szelesseg: ", "Szelesseg", "322"},
                                                {"Szelesseg: ", "Szelesseg", "1O"},
                                                {"Magassag: ", "Magassag", "6"}}));
  // One message for each refused answer, in order; the accepted 320 and 240 add none.
  EXPECT_EQ(services_.messages,
            (std::vector<std::string>{"Szelesseg: the width must be a multiple of 4, not 322",
                                      "Szelesseg: '1O' is not a valid integer value"}));
  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz");
  AviReader video(state_.OutputFileName);
  EXPECT_EQ(video.width(), 320);
  EXPECT_EQ(video.height(), 240);
  EXPECT_EQ(video.frame_count(), 2);
}

// Cancelling a size box throws Cancelled, unlike an open dialog cancelled in the picture commands,
// which gives an empty optional. The rows cancel at the first width box, at the width box asked
// again after 322, and at the height box after 16 was accepted.
TEST_F(ResizingFlow, CancelInEitherBoxEndsTheCommand) {
  const std::vector<std::vector<std::string>> answers = {
      {ScriptedServices::kCancel},
      {"322", ScriptedServices::kCancel},
      {"16", ScriptedServices::kCancel},
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.size());
    services_.input_answers = {answer.begin(), answer.end()};
    // The services object is shared by the rows, so the boxes recorded for the row before must go
    // or the count below would add up.
    services_.input_boxes.clear();
    EXPECT_THROW(static_cast<void>(Resizing1Click(services_, state_)), Cancelled);
    // Each scripted answer uses up one box, so the cancel must have come at the last box asked.
    EXPECT_EQ(services_.input_boxes.size(), answer.size());
  }
  EXPECT_FALSE(std::filesystem::exists(state_.OutputFileName));
}

// The answers equal the default texts, as when a user accepts both boxes unchanged. The work still
// runs and writes a full output.
TEST_F(ResizingFlow, BoxesLeftAsTheyAreKeepTheVideosSize) {
  services_.input_answers = {"12", "6"};
  std::optional<Work> work = Resizing1Click(services_, state_);
  ASSERT_TRUE(work);
  EXPECT_EQ(services_.input_boxes.size(), 2u);
  RecordingReporter reporter;
  (*work)(reporter);
  AviReader video(state_.OutputFileName);
  EXPECT_EQ(video.width(), 12);
  EXPECT_EQ(video.height(), 6);
}

// Zero is a multiple of 4, so the box's own check lets it through; the work is what refuses it,
// before an output exists.
TEST_F(ResizingFlow, WidthZeroPassesTheBoxButIsRefused) {
  services_.input_answers = {"0", "6"};
  std::optional<Work> work = Resizing1Click(services_, state_);
  ASSERT_TRUE(work);
  RecordingReporter reporter;
  EXPECT_THROW((*work)(reporter), Error);
  EXPECT_FALSE(std::filesystem::exists(state_.OutputFileName));
}

// The flow opens the video itself and the work keeps that open file. After the swap the name leads
// to a video of 8 x 4 with five frames, so a work that opened the name again would give five
// frames instead of two.
TEST_F(ResizingFlow, TheWorkResizesTheVideoTheFlowOpenedEvenWhenTheFileIsReplaced) {
  services_.input_answers = {"4", "2"};
  std::optional<Work> work = Resizing1Click(services_, state_);
  ASSERT_TRUE(work);
  // Another video of another size and length takes the name before the work runs.
  testing::WritePatternVideo(dir_ / "other.avi", 8, 4, 5);
  // The rename replaces the directory entry; the file already open keeps its contents.
  std::filesystem::rename(dir_ / "other.avi", dir_ / "in.avi");
  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz");
  AviReader video(state_.OutputFileName);
  EXPECT_EQ(video.width(), 4);
  EXPECT_EQ(video.height(), 2);
  EXPECT_EQ(video.frame_count(), 2);
}

// Undoes the fixture's loaded state. The flow reports this with a message and an empty optional,
// not an exception.
TEST_F(ResizingFlow, NoVideoOpenSaysSoBeforeAnyBox) {
  state_.FrameLoaded = false;
  state_.InputFileName.clear();
  EXPECT_EQ(Resizing1Click(services_, state_), std::nullopt);
  EXPECT_EQ(services_.messages, std::vector<std::string>{"Please open a file!"});
  EXPECT_TRUE(services_.input_boxes.empty());
}

}  // namespace
}  // namespace aviedit::pictures
