/*
 * Drives the window's join and split without a window: ScriptedServices supplies the dialog
 * answers and records titles, messages and edit fields. Each click handler asks its questions and
 * checks the input first, then returns the Work, returns nothing when a dialog is cancelled, or
 * throws when it refuses. The output is written only when the test runs that Work with a reporter.
 * Tests that run a split need InFolder, since its output names are fixed and land in the current
 * folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/editing/editing_dialogs.h"
#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit::editing {
namespace {

using testing::ReadAll;
using testing::ScriptedServices;
using ::testing::StartsWith;
using ::testing::StrEq;
using testing::TempDir;
using ::testing::ThrowsMessage;
using testing::WriteAll;
using testing::WritePatternVideo;

// Runs the test inside a folder of its own, for the split's fixed output names.
class InFolder {
 public:
  // The current folder belongs to the whole process, so two of these must not be alive in
  // different threads. The old folder is remembered before the change, for the destructor to
  // restore.
  InFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time dir_ goes.
  ~InFolder() { std::filesystem::current_path(previous_); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

int FrameCount(const std::string& path) { return AviReader(path).frame_count(); }

TEST(JoinFlow, AsksForBothVideosAndWritesTheOutputName) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 10, 0);
  WritePatternVideo(dir / "b.avi", 8, 4, 15, 1);
  ScriptedServices services;
  // The answers are used up in order: the first video, then the second.
  services.open_answers = {dir / "a.avi", dir / "b.avi"};
  AppState state;
  // A join must leave the video open in the window alone; the name is compared again after the
  // work has run.
  state.InputFileName = "opened.avi";
  state.OutputFileName = dir / "joined.avi";

  std::optional<Work> work = N2files1files1Click(services, state);
  ASSERT_TRUE(work);
  EXPECT_EQ(services.edits[EditField::kEdit1], dir / "a.avi");
  // The title shows the first four bytes of each file, so a video gives RIFF and a text file its
  // first four letters.
  EXPECT_EQ(services.titles, (std::vector<std::string>{"RIFF", "RIFF"}));
  EXPECT_TRUE(services.messages.empty());
  // The work joins the videos the flow opened: a file put under the same name in between
  // is not read again.
  WritePatternVideo(dir / "other.avi", 8, 4, 3, 50);
  std::filesystem::rename(dir / "other.avi", dir / "a.avi");
  RecordingReporter reporter;
  (*work)(reporter);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  // 10 + 15 frames. Reading a.avi again by name would find the 3-frame video and give 18.
  EXPECT_EQ(FrameCount(dir / "joined.avi"), 25);
  EXPECT_EQ(state.InputFileName, "opened.avi");
  EXPECT_FALSE(state.FrameLoaded);
}

TEST(JoinFlow, ACancelledOpenDialogEndsQuietly) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 10, 0);
  for (const bool first_chosen : {false, true}) {
    ScriptedServices services;
    // With no answers the first dialog counts as cancelled; in the second pass the first video is
    // chosen and the second dialog is cancelled.
    if (first_chosen) services.open_answers = {dir / "a.avi", std::nullopt};
    AppState state;
    state.OutputFileName = dir / "joined.avi";
    EXPECT_FALSE(N2files1files1Click(services, state));
    EXPECT_TRUE(services.messages.empty());
    // No title is set until both videos are chosen, though the edit field takes the first path at
    // once.
    EXPECT_TRUE(services.titles.empty());
    EXPECT_EQ(services.edits[EditField::kEdit1], first_chosen ? dir / "a.avi" : "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "joined.avi"));
}

TEST(JoinFlow, VideosThatDoNotMatchAreRefusedOnceBothTitlesAreShown) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 10, 0);
  WritePatternVideo(dir / "b.avi", 12, 4, 10, 0);
  // An older output file has to survive the refusal unchanged, which is compared byte for byte at
  // the end.
  WriteAll(dir / "joined.avi", {'o', 'l', 'd'});
  ScriptedServices services;
  services.open_answers = {dir / "a.avi", dir / "b.avi"};
  AppState state;
  state.OutputFileName = dir / "joined.avi";
  // The sizes are compared in the click handler, so a mismatch throws here and no Work is
  // returned.
  EXPECT_THAT(
      [&] { static_cast<void>(N2files1files1Click(services, state)); },
      ThrowsMessage<Error>(StrEq("A ket file nem rakhato ossze.\n" + dir / "a.avi" +
                                 ": 8 x 4, 24-bit; " + dir / "b.avi" + ": 12 x 4, 24-bit")));
  EXPECT_EQ(services.titles, (std::vector<std::string>{"RIFF", "RIFF"}));
  EXPECT_EQ(ReadAll(dir / "joined.avi"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The first video cannot be opened: the second one's code still reaches the title, and
// the refusals keep their order (the output over an input before the failed open).
TEST(JoinFlow, AFailedOpenIsRefusedAfterBothVideosAreRead) {
  TempDir dir;
  WriteAll(dir / "text.avi", {'t', 'e', 'x', 't', ' ', 'o', 'n', 'l', 'y', '.', '.', '.'});
  WritePatternVideo(dir / "b.avi", 8, 4, 10, 0);
  // text.avi fails to open in both cases. When the output is also an input, that refusal wins over
  // the failed open.
  struct Case {
    std::string output, message;
  } cases[] = {
      {dir / "joined.avi", "Nem Avi file!"},
      {dir / "b.avi", "The output file is one of the input files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ScriptedServices services;
    services.open_answers = {dir / "text.avi", dir / "b.avi"};
    AppState state;
    state.OutputFileName = c.output;
    EXPECT_THAT([&] { static_cast<void>(N2files1files1Click(services, state)); },
                ThrowsMessage<Error>(StartsWith(c.message)));
    EXPECT_EQ(services.titles, (std::vector<std::string>{"text", "RIFF"}));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "joined.avi"));
}

TEST(SplitFlow, AsksForTheCutAndWritesTheFixedNamesInTheCurrentFolder) {
  InFolder folder;
  WritePatternVideo(folder.dir() / "in.avi", 8, 4, 100, 0);
  // A null answer leaves the input box unscripted and its default of 1 second counts: 25 frames.
  // The answer 2 gives 2 * 25 = 50. The second pass writes over the parts of the first.
  for (const auto& [answer, first_frames] : {std::pair<const char*, int>{nullptr, 25}, {"2", 50}}) {
    ScriptedServices services;
    services.open_answers = {folder.dir() / "in.avi"};
    if (answer) services.input_answers = {answer};
    AppState state;
    std::optional<Work> work = N1File2Files1Click(services, state);
    ASSERT_TRUE(work);
    ASSERT_EQ(services.input_boxes.size(), 1u);
    EXPECT_EQ(services.input_boxes[0].title, "Hol vagjam el a videot? ");
    EXPECT_EQ(services.input_boxes[0].prompt, "Vagas helye: ");
    EXPECT_EQ(services.input_boxes[0].default_text, "1");
    // The notice about the output names belongs to the questions, so it is already there before
    // the work runs.
    EXPECT_EQ(services.messages,
              (std::vector<std::string>{"A kimenet output1 es output2.avi lesz!"}));
    EXPECT_EQ(services.titles, (std::vector<std::string>{"RIFF"}));
    RecordingReporter reporter;
    (*work)(reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!");
    EXPECT_EQ(FrameCount(folder.dir() / "output1.avi"), first_frames);
    EXPECT_EQ(FrameCount(folder.dir() / "output2.avi"), 100 - first_frames);
  }
}

TEST(SplitFlow, ACutTooLateOrAFileThatIsNoVideoIsRefusedAfterTheNotice) {
  InFolder folder;
  WritePatternVideo(folder.dir() / "in.avi", 8, 4, 100, 0);
  WriteAll(folder.dir() / "text.avi", {'t', 'e', 'x', 't', ' ', 'o', 'n', 'l', 'y', '.', '.'});
  // 100 frames last 4 seconds, so a cut at 4 leaves nothing behind it. The last case has two
  // faults and shows their order: a negative cut is refused before the file is found to be no
  // video.
  struct Case {
    const char* video;
    const char* cut;
    const char* message;
    const char* title;
  } cases[] = {
      {"in.avi", "4", "Vagas ido rossz!", "RIFF"},
      {"text.avi", "1", "Nem Avi file!", "text"},
      {"text.avi", "-1", "Vagas ido rossz!", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.video) + " at " + c.cut);
    ScriptedServices services;
    services.open_answers = {folder.dir() / c.video};
    services.input_answers = {c.cut};
    AppState state;
    EXPECT_THAT([&] { static_cast<void>(N1File2Files1Click(services, state)); },
                ThrowsMessage<Error>(StrEq(c.message)));
    // The title is set before either refusal, so even a file that is no video shows its first
    // letters.
    EXPECT_EQ(services.titles, std::vector<std::string>{c.title});
    EXPECT_EQ(services.input_boxes.size(), 1u);
    EXPECT_EQ(services.messages,
              (std::vector<std::string>{"A kimenet output1 es output2.avi lesz!"}));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.dir() / "output1.avi"));
  EXPECT_FALSE(std::filesystem::exists(folder.dir() / "output2.avi"));
}

TEST(SplitFlow, ACutThatIsNotANumberStopsBeforeTheNotice) {
  // The flow ends before any part is written, so a plain TempDir is enough and the current folder
  // stays as it is.
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 8, 4, 100, 0);
  ScriptedServices services;
  services.open_answers = {dir / "in.avi"};
  services.input_answers = {"1.5"};
  AppState state;
  EXPECT_THAT([&] { static_cast<void>(N1File2Files1Click(services, state)); },
              ThrowsMessage<NumberError>(StrEq("'1.5' is not a valid integer value")));
  // The answer is turned into a number before the notice is shown, so a bad one leaves no message
  // behind.
  EXPECT_TRUE(services.messages.empty());
}

TEST(SplitFlow, ACancelledOpenDialogEndsQuietly) {
  ScriptedServices services;
  AppState state;
  // No open answer is scripted, which counts as a cancelled dialog; the question about the cut
  // must not follow.
  EXPECT_FALSE(N1File2Files1Click(services, state));
  EXPECT_TRUE(services.input_boxes.empty());
  EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace aviedit::editing
