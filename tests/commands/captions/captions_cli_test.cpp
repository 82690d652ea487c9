#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "caption_support.h"
#include "commands/captions/caption_work.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit::captions {
namespace {

using namespace aviedit::testing;

struct CliRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Runs aviedit-cli with no display and no platform chosen, as a script on a server would.
CliRun Cli(const std::string& arguments) {
  CliRun run;
  int raw = 0;
  run.output = RunCommand("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
                              ShellQuote(AVIEDIT_CLI_PATH) + " --quiet " + arguments + " 2>&1",
                          &raw);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class CaptionCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePatternVideo(dir_ / "in.avi", 64, 32, 60);
    WriteAll(dir_ / "film.sub", {'{', '0', '}', '{', '9', '}', 'C', 'L', 'I'});
  }
  std::string Path(const std::string& name) const { return ShellQuote(dir_ / name); }
  TempDir dir_;
};

// --x and --y are frame coordinates; the text, font, size and colour are the window's.
TEST_F(CaptionCli, CaptionMatchesTheWork) {
  const CliRun run = Cli("caption " + Path("in.avi") +
                         " --text 'Hell\xC3\xB3 -1' --x 10 --y -3 --seconds 1 --font 'DejaVu Serif'"
                         " --size 12 --color '#FF8000' -o " +
                         Path("cli.avi"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");  // no "Kesz!", no notes from the toolkit

  CaptionParams params;
  params.video = dir_ / "in.avi";
  params.output = dir_ / "work.avi";
  params.text = "Hell\xC3\xB3 -1";
  params.x = 10;
  params.y = -3 + kFrameTop;
  params.seconds = 1;
  params.font.family = "DejaVu Serif";
  params.font.point_size = 12;
  params.font.colour = {255, 128, 0};
  RecordingReporter reporter;
  BurnCaption(params, reporter);
  const std::vector<FrameBuffer> frames = ReadFrames(dir_ / "cli.avi");
  EXPECT_EQ(frames, ReadFrames(dir_ / "work.avi"));
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_FALSE(frames[0] == PatternFrame(64, 32, 0));
}

TEST_F(CaptionCli, SubtitlesMatchTheWork) {
  const CliRun run = Cli("subtitles " + Path("in.avi") + " " + Path("film.sub") +
                         " --seconds 2 --color 00ff00 -o " + Path("cli.avi"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");

  SubtitleParams params;
  params.video = dir_ / "in.avi";
  params.subtitles = dir_ / "film.sub";
  params.output = dir_ / "work.avi";
  params.seconds = 2;
  params.font.colour = {0, 255, 0};
  RecordingReporter reporter;
  BurnSubtitles(params, reporter);
  const std::vector<FrameBuffer> frames = ReadFrames(dir_ / "cli.avi");
  EXPECT_EQ(frames, ReadFrames(dir_ / "work.avi"));
  ASSERT_EQ(frames.size(), 50u);
  EXPECT_FALSE(frames[9] == PatternFrame(64, 32, 9));
  EXPECT_EQ(frames[10], PatternFrame(64, 32, 10));
  EXPECT_EQ(FfprobeComplaints(dir_ / "cli.avi"), "");
}

// Refusals exit 1 with the message and write nothing; values that are not what the option
// takes are usage errors, exit 2.
TEST_F(CaptionCli, RefusalsAndUsageErrors) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"caption IN --text x --x 1 --y 1 --seconds -1", 1, "cannot be negative"},
      {"caption IN --text x --x 1 --y 1 --seconds 3", 1, "runs past the end"},
      {"caption IN --text x --x 1 --y 1 --size 0", 1, "font size"},
      {"subtitles IN MISSING --seconds 1", 1, "File not found"},
      {"caption IN --text x --x 1 --y 1 --color 12345", 2, "colour"},
      {"caption IN --text x --x 1 --y 1 --color '#12345G'", 2, "colour"},
      {"caption IN --text x --x one --y 1", 2, ""},
      {"caption IN --text x --x 1", 2, ""},
      {"subtitles IN", 2, ""},
  };
  for (Case c : cases) {
    const auto replace = [&](const std::string& from, const std::string& to) {
      for (std::size_t at; (at = c.arguments.find(from)) != std::string::npos;) {
        c.arguments.replace(at, from.size(), to);
      }
    };
    replace("MISSING", Path("missing.sub"));
    replace("IN", Path("in.avi"));
    const CliRun run = Cli(c.arguments + " -o " + Path("out.avi"));
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.avi")) << c.arguments;
  }
}

}  // namespace
}  // namespace aviedit::captions
