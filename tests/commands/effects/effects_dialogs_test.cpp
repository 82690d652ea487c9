// The frame-range effects' dialog flows: the boxes come first, then the opened video is
// checked; the work they hand over changes the opened video.
#include "commands/effects/effects_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit::effects {
namespace {

using testing::ReadAll;
using testing::ScriptedServices;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

using Box = std::vector<std::string>;

// Runs the same checks over four dialog flows, each paired with the boxes it must show. A flow
// takes the services and the window's state, asks its boxes, and then gives back work to run,
// gives back nothing, or throws. The tests follow that order: number faults come while the boxes
// are being asked, a missing or unsuitable video is reported after the last box, and the file
// changes when the returned work is run. OpenedVideo supplies the state of a window with a video
// open, and ScriptedServices records what was shown.
struct EffectCase {
  const char* name;
  Flow flow;
  std::vector<Box> boxes;
};

const std::vector<EffectCase>& Cases() {
  static const Box start = {"Start", "Start", "1"};
  static const Box end = {"End", "End", "100"};
  static const std::vector<EffectCase> cases = {
      {"Edgedetect1Click", Edgedetect1Click, {start, end}},
      {"LinearFilter1Click",
       LinearFilter1Click,
       {start, end, {"Sugar megadasa: ", "Kerem adjon meg egy sugarat", "3"}}},
      {"Gray1Click", Gray1Click, {start, end}},
      {"Rotate1Click", Rotate1Click, {start, end, {"Fok:", "Fok:", "90"}}},
  };
  return cases;
}

std::vector<Box> Boxes(const ScriptedServices& services) {
  std::vector<Box> boxes;
  for (const auto& b : services.input_boxes) boxes.push_back({b.title, b.prompt, b.default_text});
  return boxes;
}

// A window that has opened a 12 x 8 video of six frames, its dialogs answering
// `answers` in turn.
struct OpenedVideo {
  explicit OpenedVideo(std::deque<std::string> answers) {
    // The members are built before this body runs, in the order they are declared. path is made
    // from dir, so dir has to stay declared above it.
    testing::WritePatternVideo(path, 12, 8, 6);
    before = ReadAll(path);
    state.InputFileName = path;
    state.FrameLoaded = true;
    state.CurrentHeader = AviReader(path).header();
    services.input_answers = std::move(answers);
  }

  TempDir dir;
  std::string path = dir / "v.avi";
  std::vector<std::uint8_t> before;
  AppState state;
  ScriptedServices services;
};

TEST(EffectDialogs, AskTheBoxesThenChangeTheOpenedVideo) {
  for (const EffectCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Two answers cover the start and end boxes. The blur and rotation flows show a third box that
    // has no scripted answer here, and they must still hand over work.
    OpenedVideo v({"2", "3"});
    std::optional<Work> work = c.flow(v.services, v.state);
    ASSERT_TRUE(work);
    EXPECT_EQ(Boxes(v.services), c.boxes);
    RecordingReporter reporter;
    (*work)(reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!");
    const std::vector<std::uint8_t> after = ReadAll(v.path);
    EXPECT_NE(after, v.before);
    // The file is opened again after the work has run. Frames 1 and 4 stand just outside the range
    // 2 to 3, so a range that is one frame too wide at either end fails here.
    AviReader original_frames(v.path);
    EXPECT_EQ(original_frames.ReadFrame(1), testing::PatternFrame(12, 8, 1));
    EXPECT_EQ(original_frames.ReadFrame(4), testing::PatternFrame(12, 8, 4));
    EXPECT_TRUE(v.state.FrameLoaded);
  }
}

TEST(EffectDialogs, NoOpenedVideoSaysSoAfterTheBoxes) {
  for (const EffectCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedServices services;
    AppState state;
    EXPECT_FALSE(c.flow(services, state));
    EXPECT_EQ(Boxes(services), c.boxes);
    EXPECT_EQ(services.messages, std::vector<std::string>{"Please open a file!"});
  }
}

TEST(EffectDialogs, ANumberThatDoesNotParseStopsBeforeTheNextBox) {
  for (const EffectCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedServices services;
    services.input_answers = {"1", "x"};
    AppState state;
    EXPECT_THROW(c.flow(services, state), NumberError);
    EXPECT_EQ(services.input_boxes.size(), 2u);
    // No video is open in this state either, yet the message about that is absent: the bad number
    // ends the flow before the video is looked at.
    EXPECT_TRUE(services.messages.empty());
  }
}

TEST(EffectDialogs, AVideoThatCannotTakeTheEffectIsRefusedAfterTheBoxes) {
  for (const EffectCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Six frames are numbered 0 to 5, so 6 is the first number past the end.
    OpenedVideo v({"2", "6"});
    EXPECT_THAT([&] { static_cast<void>(c.flow(v.services, v.state)); },
                ThrowsMessage<Error>(StartsWith("Frame 6 is not in the video")));
    EXPECT_EQ(Boxes(v.services), c.boxes);
    EXPECT_EQ(ReadAll(v.path), v.before);
  }
}

// The work changes the file the flow opened and checked: a file put under the same name in
// between is left alone.
TEST(EffectDialogs, TheWorkChangesTheVideoTheFlowOpened) {
  OpenedVideo v({"0", "5"});
  std::optional<Work> work = Edgedetect1Click(v.services, v.state);
  ASSERT_TRUE(work);
  testing::WritePatternVideo(v.dir / "new.avi", 12, 8, 6, 7);
  const std::vector<std::uint8_t> replacement = ReadAll(v.dir / "new.avi");
  // Renaming puts another file under the name instead of rewriting the old one, so a handle the
  // work already holds still refers to the old file.
  std::filesystem::rename(v.dir / "new.avi", v.path);
  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  EXPECT_EQ(ReadAll(v.path), replacement);
}

}  // namespace
}  // namespace aviedit::effects
