/*
 * Runs the aviedit-cli program on small pattern videos and checks its exit status, its printed
 * text and the file it writes. For valid commands the expected frames come from calling the
 * caption work directly with the parameters the options should turn into, or from a second run of
 * the program. Each test gets a fresh folder from the CaptionCli fixture, and Cli() starts the
 * program in an environment without a display. Most comparisons are paired with a check that the
 * frames differ from the plain input or from another style, so that an option without effect is
 * noticed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "caption_support.h"
#include "commands/captions/caption_work.h"
#include "commands/core/dialog_inputs.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit::captions {
namespace {

using namespace aviedit::testing;

struct CliRun {
  // Starts as -1, which is neither of the statuses expected here, 0, 1 and 2.
  int status = -1;
  std::string output;  // standard output and standard error
};

// Takes a variable out of this process's environment for as long as it lives, so that a
// program started meanwhile does not inherit it.
class ScopedUnset {
 public:
  explicit ScopedUnset(const char* name) : name_(name) {
    // Copied before the variable is removed, as the pointer from getenv may not be used after
    // that. A variable that is set but empty is kept as an empty string, which differs from one
    // not set.
    if (const char* value = std::getenv(name)) before_ = value;
    ::unsetenv(name);
  }
  ~ScopedUnset() {
    // Puts the variable back only if it was there, so one that was missing stays missing.
    if (before_) ::setenv(name_, before_->c_str(), 1);
  }
  // A copy would restore the variable a second time, perhaps after a later change.
  ScopedUnset(const ScopedUnset&) = delete;
  ScopedUnset& operator=(const ScopedUnset&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> before_;
};

// Runs aviedit-cli --quiet with no display and no platform chosen, as a script on a server
// would.
CliRun Cli(std::vector<std::string> arguments, const TempDir& dir) {
  // Named objects, so they live until the function returns and the variables are still absent
  // while the program runs.
  const ScopedUnset platform("QT_QPA_PLATFORM");
  const ScopedUnset display("DISPLAY");
  const ScopedUnset wayland("WAYLAND_DISPLAY");
  // Goes before the subcommand, as an option of the whole program. `arguments` is the function's
  // own copy, so the caller's list stays as it was.
  arguments.insert(arguments.begin(), "--quiet");
  const CliResult r = RunCli(arguments, dir.path().string());
  // Both streams in one string, so an empty output means that nothing was printed on either.
  return {r.status, r.out + r.err};
}

class CaptionCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // 60 frames are 2.4 seconds: 2 seconds can be asked for, while 3 would need 75 frames and are
    // refused.
    WritePatternVideo(dir_ / "in.avi", 64, 32, 60);
    WriteAll(dir_ / "film.sub", {'{', '0', '}', '{', '9', '}', 'C', 'L', 'I'});
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  TempDir dir_;
};

// --x and --y are frame coordinates; the text, font, size and colour are the window's.
TEST_F(CaptionCli, CaptionMatchesTheWork) {
  // The negative number after --y must be taken as its value and not as an option. The text has a
  // letter of two bytes in UTF-8, which must come through the command line whole.
  const CliRun run = Cli({"caption", Path("in.avi"), "--text", "Hell\xC3\xB3 -1", "--x", "10",
                          "--y", "-3", "--seconds", "1", "--font", "DejaVu Serif", "--size", "12",
                          "--color", "#FF8000", "-o", Path("cli.avi")},
                         dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");  // no "Kesz!", no notes from the toolkit

  CaptionParams params;
  params.video = dir_ / "in.avi";
  params.output = dir_ / "work.avi";
  params.text = "Hell\xC3\xB3 -1";
  params.x = 10;
  // The work counts rows on the surface, so the command's -3 becomes 77 with kFrameTop at 80, and
  // the text starts three rows above the frame.
  params.y = -3 + kFrameTop;
  params.seconds = 1;
  params.font.family = "DejaVu Serif";
  params.font.point_size = 12;
  params.font.colour = {255, 128, 0};
  RecordingReporter reporter;
  BurnCaption(OpenCaptionInputs(params), reporter);
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "cli.avi");
  EXPECT_EQ(frames, ReadAllFrames(dir_ / "work.avi"));
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_FALSE(frames[0] == PatternFrame(64, 32, 0));
}

TEST_F(CaptionCli, SubtitlesMatchTheWork) {
  // The colour is given without "#" and in small letters, the other form the option takes.
  const CliRun run = Cli({"subtitles", Path("in.avi"), Path("film.sub"), "--seconds", "2",
                          "--color", "00ff00", "-o", Path("cli.avi")},
                         dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");

  SubtitleParams params;
  params.video = dir_ / "in.avi";
  params.subtitles = dir_ / "film.sub";
  params.output = dir_ / "work.avi";
  params.seconds = 2;
  params.font.colour = {0, 255, 0};
  RecordingReporter reporter;
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "cli.avi");
  EXPECT_EQ(frames, ReadAllFrames(dir_ / "work.avi"));
  ASSERT_EQ(frames.size(), 50u);
  // The subtitle's end frame, 9, still has the caption, and 10 is the first without it.
  EXPECT_FALSE(frames[9] == PatternFrame(64, 32, 9));
  EXPECT_EQ(frames[10], PatternFrame(64, 32, 10));
  EXPECT_EQ(FfprobeComplaints(dir_ / "cli.avi"), "");
}

// --encoding reads a file without a mark in the code page it names.
TEST_F(CaptionCli, EncodingNamesTheCodePage) {
  // The same two letters in two encodings, so the frames must be equal. The second file's bytes
  // are letters in other code pages too, so a wrong choice could still exit with 0; only the
  // comparison of pictures tells.
  WriteAll(dir_ / "utf8.sub", {'{', '0', '}', '{', '9', '}', 0xD0, 0x96, 0xD0, 0xB8});
  WriteAll(dir_ / "cp1251.sub", {'{', '0', '}', '{', '9', '}', 0xC6, 0xE8});
  ASSERT_EQ(
      Cli({"subtitles", Path("in.avi"), Path("utf8.sub"), "--seconds", "1", "-o", Path("utf8.avi")},
          dir_)
          .status,
      0);
  const CliRun run = Cli({"subtitles", Path("in.avi"), Path("cp1251.sub"), "--encoding", "CP1251",
                          "--seconds", "1", "-o", Path("cp1251.avi")},
                         dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadAllFrames(dir_ / "cp1251.avi"), ReadAllFrames(dir_ / "utf8.avi"));
  EXPECT_FALSE(ReadAllFrames(dir_ / "utf8.avi")[0] == PatternFrame(64, 32, 0));
}

TEST_F(CaptionCli, OutlineAndShadowMatchTheWork) {
  const CliRun run =
      Cli({"subtitles", Path("in.avi"), Path("film.sub"), "--seconds", "1", "--color", "ffff00",
           "--outline", "2", "--outline-color", "0000ff", "--shadow", "-o", Path("cli.avi")},
          dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  SubtitleParams params;
  params.video = dir_ / "in.avi";
  params.subtitles = dir_ / "film.sub";
  params.output = dir_ / "work.avi";
  params.seconds = 1;
  params.font.colour = {255, 255, 0};
  // The outline's width, its colour and the shadow. The option --shadow takes no value and stands
  // for the last 2 here.
  params.edge = {2, Rgb{0, 0, 255}, 2};
  RecordingReporter reporter;
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_EQ(ReadAllFrames(dir_ / "cli.avi"), ReadAllFrames(dir_ / "work.avi"));
  // The same subtitles with no edge at all. The difference shows that the options reached the
  // picture and were not ignored on both sides.
  params.edge = {};
  params.output = dir_ / "plain.avi";
  BurnSubtitles(OpenSubtitleInputs(params), reporter);
  EXPECT_FALSE(ReadAllFrames(dir_ / "cli.avi") == ReadAllFrames(dir_ / "plain.avi"));
}

// --antialias smooths the glyphs' edges as the work does; without it the pixels stay hard.
TEST_F(CaptionCli, AntialiasMatchesTheWork) {
  const CliRun run =
      Cli({"caption", Path("in.avi"), "--text", "Smooth", "--x", "2", "--y", "4", "--seconds", "1",
           "--color", "ffff00", "--outline", "1", "--antialias", "-o", Path("cli.avi")},
          dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  CaptionParams params;
  params.video = dir_ / "in.avi";
  params.output = dir_ / "work.avi";
  params.text = "Smooth";
  params.x = 2;
  params.y = 4 + kFrameTop;
  params.seconds = 1;
  params.font.colour = {255, 255, 0};
  // With no --outline-color the colour stays unset, and with no --shadow the third value is 0.
  params.edge = {1, std::nullopt, 0, true};
  RecordingReporter reporter;
  BurnCaption(OpenCaptionInputs(params), reporter);
  EXPECT_EQ(ReadAllFrames(dir_ / "cli.avi"), ReadAllFrames(dir_ / "work.avi"));
  // Only this flag changes, so a difference between the files can come from nothing but the
  // smoothing.
  params.edge.antialias = false;
  params.output = dir_ / "hard.avi";
  BurnCaption(OpenCaptionInputs(params), reporter);
  EXPECT_FALSE(ReadAllFrames(dir_ / "cli.avi") == ReadAllFrames(dir_ / "hard.avi"));
}

// Frames are captioned side by side: the output is the same bytes whatever number of threads
// is asked for, with the caption changing from one frame to the next (each line drawn once
// and shared by the frames in flight), gaps without one, two-line captions and an outline.
TEST_F(CaptionCli, SameFramesOnAnyNumberOfThreads) {
  std::string file;
  // Makes groups of three frames: "Line k" on frame k, two stacked lines on k + 1 and nothing on k
  // + 2. For k = 3 these are frames 3, 4 and 5. The last group starts at 27, so from frame 29 on
  // there is no caption.
  for (int k = 0; k < 30; k += 3) {
    file += "{" + std::to_string(k) + "}{" + std::to_string(k) + "}Line " + std::to_string(k) +
            "\n{" + std::to_string(k + 1) + "}{" + std::to_string(k + 1) + "}Top|Bottom " +
            std::to_string(k) + "\n";
  }
  WriteAll(dir_ / "changing.sub", std::vector<std::uint8_t>(file.begin(), file.end()));
  const std::vector<std::vector<std::string>> commands = {
      {"subtitles", Path("in.avi"), Path("changing.sub"), "--seconds", "2", "--outline", "1"},
      {"caption", Path("in.avi"), "--text", "All", "--x", "3", "--y", "2", "--seconds", "2"},
  };
  for (const std::vector<std::string>& command : commands) {
    std::vector<FrameBuffer> one_thread;
    // One thread comes first because its frames are what the other runs are compared with. 7 does
    // not divide the 50 frames evenly, and 40 is close to a thread for each.
    for (const std::string threads : {"1", "2", "7", "40"}) {
      SCOPED_TRACE(command[0] + " --threads " + threads);
      std::vector<std::string> arguments = {"--threads", threads};
      arguments.insert(arguments.end(), command.begin(), command.end());
      arguments.insert(arguments.end(), {"-o", Path("out.avi")});
      const CliRun run = Cli(arguments, dir_);
      ASSERT_EQ(run.status, 0) << run.output;
      const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "out.avi");
      ASSERT_EQ(frames.size(), 50u);
      // True in the first round only, since the frame count has just been checked to be 50.
      if (one_thread.empty()) {
        one_thread = frames;
        continue;
      }
      EXPECT_EQ(frames, one_thread);
    }
  }
  // The subtitles' frames: a caption, a caption, none, in turn, then none.
  const CliRun run = Cli({"--threads", "7", "subtitles", Path("in.avi"), Path("changing.sub"),
                          "--seconds", "2", "--outline", "1", "-o", Path("out.avi")},
                         dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  // The subtitles had to be burnt again, as the caption command's runs had written over out.avi.
  const std::vector<FrameBuffer> frames = ReadAllFrames(dir_ / "out.avi");
  for (int k = 0; k < 50; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    // Checks both ways: a frame in a gap must equal the input, and a captioned one must not. Frame
    // 4 gives 4 % 3 = 1 and must differ, frame 5 gives 2 and must be equal.
    EXPECT_EQ(frames[static_cast<std::size_t>(k)] == PatternFrame(64, 32, k),
              k % 3 == 2 || k >= 30);
  }
}

// Refusals exit 1 with the message and write nothing; values that are not what the option
// takes are usage errors, exit 2.
TEST_F(CaptionCli, RefusalsAndUsageErrors) {
  // `message` is a part of the printed text; an empty one is found in any output, so those cases
  // check the status and the missing file.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // IN, SUB and MISSING stand for paths that are known only once the fixture has its folder. A
  // number outside its range, such as an outline of 101, is well formed and refused by the work
  // with 1. A colour with a wrong digit or length, a word for a number or a missing argument is a
  // usage error, 2.
  const std::vector<Case> cases = {
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--seconds", "-1"},
       1,
       "cannot be negative"},
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--seconds", "3"},
       1,
       "runs past the end"},
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--size", "0"}, 1, "font size"},
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--outline", "101"},
       1,
       "The outline must be from 0 to 100 pixels: 101"},
      {{"subtitles", "IN", "SUB", "--outline", "-1"}, 1, "The outline must be"},
      {{"subtitles", "IN", "SUB", "--outline-color", "blue"}, 2, "colour"},
      {{"subtitles", "IN", "MISSING", "--seconds", "1"}, 1, "File not found"},
      {{"subtitles", "IN", "IN", "--seconds", "1"}, 1, "The subtitle file is not text"},
      {{"subtitles", "IN", "SUB", "--encoding", "NO-SUCH", "--seconds", "1"},
       1,
       "The encoding is not known: NO-SUCH"},
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--color", "12345"}, 2, "colour"},
      {{"caption", "IN", "--text", "x", "--x", "1", "--y", "1", "--color", "#12345G"}, 2, "colour"},
      {{"caption", "IN", "--text", "x", "--x", "one", "--y", "1"}, 2, ""},
      {{"caption", "IN", "--text", "x", "--x", "1"}, 2, ""},
      {{"subtitles", "IN"}, 2, ""},
  };
  // Copied, because the words are replaced and the output option is added in place.
  for (Case c : cases) {
    std::string line;
    for (std::string& word : c.arguments) {
      if (word == "MISSING") word = Path("missing.sub");
      if (word == "IN") word = Path("in.avi");
      if (word == "SUB") word = Path("film.sub");
      line += word + " ";
    }
    c.arguments.insert(c.arguments.end(), {"-o", Path("out.avi")});
    const CliRun run = Cli(c.arguments, dir_);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << line << "\n" << run.output;
    // Nothing else creates out.avi in this folder, which all the cases share, so this holds only
    // if no case so far has written it.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.avi")) << line;
  }
}

}  // namespace
}  // namespace aviedit::captions
