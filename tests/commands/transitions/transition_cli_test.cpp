/*
 * Runs the command-line program's transition command as a separate process and judges it by its
 * exit status, what it prints and the video it leaves. RunQuiet starts the program inside the
 * test's temporary directory, so the bare file names in the argument lists lead to the videos
 * written there. One test runs the same dissolve twice and compares the results pixel by pixel;
 * the other walks a table of argument lists, good and bad.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/avi_reader.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit::transitions {
namespace {

using testing::ReadAllFrames;
using testing::TempDir;

// Runs aviedit-cli --quiet in `dir` and gives its exit status; `output` gets what it printed.
int RunQuiet(const TempDir& dir, std::vector<std::string> arguments,
             std::string* output = nullptr) {
  // The option goes in front of the command's name. The list is taken by value, so the caller's
  // copy stays as it was.
  arguments.insert(arguments.begin(), "--quiet");
  const testing::CliResult r = testing::RunCli(arguments, dir.path().string());
  if (output) *output = r.out + r.err;
  return r.status;
}

// Looks at the first byte of a pixel alone, which is enough for pictures that are purely black or
// white.
int WhitePixels(const FrameBuffer& frame) {
  int count = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) count += frame.pixel(x, y)[0] == 255;
  }
  return count;
}

// Every process starts the dissolve's generator at seed 0, so two runs draw the same
// pixels, beginning with (0, 7), (275, 48), (87, 161) and (101, 38).
TEST(TransitionCliTest, TheDissolveRepeatsInEveryNewProcess) {
  TempDir dir;
  testing::WriteVideo(dir / "black.avi",
                      std::vector<FrameBuffer>(75, testing::FlatFrame(320, 240, 0, 0, 0)));
  testing::WriteVideo(dir / "white.avi",
                      std::vector<FrameBuffer>(75, testing::FlatFrame(320, 240, 255, 255, 255)));
  ASSERT_EQ(RunQuiet(dir, {"transition", "dissolve", "black.avi", "white.avi", "-o", "one.avi"}),
            0);
  ASSERT_EQ(RunQuiet(dir, {"transition", "dissolve", "black.avi", "white.avi", "-o", "two.avi"}),
            0);
  const auto one = ReadAllFrames(dir / "one.avi");
  const auto two = ReadAllFrames(dir / "two.avi");
  // No length is given, and the 75 frames expected are 75 + 75 - 75: the transition covers both
  // videos whole, so output frame k is transition frame k.
  ASSERT_EQ(one.size(), 75u);
  EXPECT_TRUE(one == two);
  EXPECT_EQ(WhitePixels(one[0]), 1018);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 7}, {275, 48}, {87, 161}, {101, 38}}) {
    EXPECT_EQ(one[0].pixel(x, y)[0], 255) << x << "," << y;
  }
  // 75 frames of 1018 new pixels switch 76350 of the 76800, which leaves 450 black.
  EXPECT_EQ(WhitePixels(one[74]), 76800 - 450);
}

TEST(TransitionCliTest, LengthsKindsAndExitStatus) {
  TempDir dir;
  testing::WritePatternVideo(dir / "a.avi", 4, 2, 80, 0);
  testing::WritePatternVideo(dir / "b.avi", 4, 2, 78, 7);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    int frames;  // of output.avi after a successful run
  };
  // Without --length the clock hand overlaps 25 frames and the two-sided wipe 75. A length may
  // equal the shorter video's 78 frames but not exceed it. Status 1 marks a transition that was
  // refused, status 2 arguments that could not be understood.
  const std::vector<Case> cases{
      {{"transition", "circle", "a.avi", "b.avi"}, 0, 80 + 78 - 25},
      {{"transition", "wipe-sides", "a.avi", "b.avi"}, 0, 80 + 78 - 75},
      {{"transition", "disc", "a.avi", "b.avi", "--length", "0"}, 0, 80 + 78},
      {{"transition", "blend", "a.avi", "b.avi", "--length", "78"}, 0, 80},
      {{"transition", "wipe", "a.avi", "b.avi", "--length", "-1"}, 1, 0},
      {{"transition", "wipe", "a.avi", "b.avi", "--length", "79"}, 1, 0},
      {{"transition", "dissolve", "a.avi", "b.avi", "-o", "a.avi"}, 1, 0},
      {{"transition", "fade", "a.avi", "b.avi"}, 2, 0},
      {{"transition", "blend", "a.avi", "b.avi", "--length", "x"}, 2, 0},
      {{"transition", "blend", "a.avi"}, 2, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    // Output goes to output.avi when no -o is given. Removing it first keeps an earlier row's
    // result from being taken for this one's.
    std::filesystem::remove(dir / "output.avi");
    std::string printed;
    EXPECT_EQ(RunQuiet(dir, c.arguments, &printed), c.status) << line << "\n" << printed;
    if (c.status == 0) {
      EXPECT_EQ(AviReader(dir / "output.avi").frame_count(), c.frames) << line;
      EXPECT_EQ(printed, "") << line;
    } else {
      // A failure must print something even under --quiet, while a success prints nothing.
      EXPECT_FALSE(std::filesystem::exists(dir / "output.avi")) << line;
      EXPECT_NE(printed, "") << line;
    }
  }
}

}  // namespace
}  // namespace aviedit::transitions
