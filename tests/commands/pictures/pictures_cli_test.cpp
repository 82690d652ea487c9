// aviedit-cli's `picture` and `resize` subcommands: what they write and their exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit::pictures {
namespace {

using testing::TempDir;

// Runs aviedit-cli --quiet in the folder; gives its exit status and what it wrote.
int RunQuiet(std::vector<std::string> args, const TempDir& dir, std::string* err = nullptr) {
  // The option goes in front of the subcommand, so the cases list only what follows it.
  args.insert(args.begin(), "--quiet");
  const testing::CliResult r = testing::RunCli(args, dir.path().string());
  // Both streams are joined, so a message counts wherever it was printed. The string is replaced,
  // not added to.
  if (err) *err = r.out + r.err;
  return r.status;
}

TEST(PictureCli, WritesTheVideoOrExitsWithTheStatusOfTheFault) {
  // All cases share this folder, so each successful case needs an output name of its own. x.avi is
  // kept for cases that must fail: if one of them wrote it, the check that it does not exist would
  // fail from then on.
  TempDir dir;
  testing::WriteAll(dir / "a.bmp", testing::BmpBytes(testing::PatternFrame(10, 4)));
  testing::WriteAll(dir / "b.bmp", testing::BmpBytes(testing::PatternFrame(10, 4, 3)));
  testing::WriteAll(dir / "small.bmp", testing::BmpBytes(testing::PatternFrame(8, 4)));
  testing::WritePatternVideo(dir / "v.avi", 16, 8, 3);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;  // written when the status is 0
    int frames;
  };
  // Without -o the video goes to output.avi. Without --seconds a picture video has 125 frames, and
  // with --seconds 2 it has 50. A resized video keeps the 3 frames of its source.
  const Case cases[] = {
      {{"picture", "blend", "a.bmp", "b.bmp", "--seconds", "1"}, 0, "output.avi", 25},
      {{"picture", "hue", "a.bmp", "--amount", "-20", "-o", "hue.avi"}, 0, "hue.avi", 125},
      {{"picture", "edges", "a.bmp", "--start", "40", "--end", "15", "-o", "e.avi"},
       0,
       "e.avi",
       125},
      {{"picture", "gray", "a.bmp", "--seconds", "0", "-o", "g.avi"}, 0, "g.avi", 0},
      {{"picture", "rotate", "a.bmp", "--turns", "2", "--seconds", "2", "-o", "r.avi"},
       0,
       "r.avi",
       50},
      {{"picture", "blur", "a.bmp", "--radius", "2", "-o", "b.avi"}, 0, "b.avi", 125},
      {{"resize", "v.avi", "--width", "8", "--height", "4", "-o", "s.avi"}, 0, "s.avi", 3},
      {{"resize", "v.avi", "--height", "4", "-o", "s2.avi"}, 0, "s2.avi", 3},
      {{"picture", "gray", "a.bmp", "--seconds", "-1", "-o", "x.avi"}, 1, "", 0},
      {{"picture", "blur", "a.bmp", "--radius", "-1", "-o", "x.avi"}, 1, "", 0},
      {{"picture", "blend", "a.bmp", "small.bmp", "-o", "x.avi"}, 1, "", 0},
      {{"picture", "gray", "missing.bmp", "-o", "x.avi"}, 1, "", 0},
      {{"resize", "v.avi", "--width", "30", "-o", "x.avi"}, 1, "", 0},
      {{"resize", "v.avi", "--width", "0", "-o", "x.avi"}, 1, "", 0},
      {{"picture", "gray", "a.bmp", "--seconds", "five", "-o", "x.avi"}, 2, "", 0},
      {{"picture", "sepia", "a.bmp"}, 2, "", 0},
      {{"picture", "blend", "a.bmp"}, 2, "", 0},
      {{"resize", "v.avi", "--width", "wide"}, 2, "", 0},
  };
  for (const Case& c : cases) {
    std::string err;
    const int status = RunQuiet(c.args, dir, &err);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(status, c.status) << line << "\n" << err;
    if (c.status == 0) {
      // Opening the result with AviReader also shows that it parses as a video, even the one with
      // no frames.
      EXPECT_EQ(AviReader(dir / c.output).frame_count(), c.frames) << line;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "x.avi")) << line;
      EXPECT_FALSE(err.empty()) << line;
    }
  }
  std::string err;
  // Runs one refused case again to fix the exact text: the program's name, then the message, with
  // the pictures named just as they were given on the command line.
  RunQuiet({"picture", "blend", "a.bmp", "small.bmp", "-o", "x.avi"}, dir, &err);
  EXPECT_EQ(err,
            "aviedit-cli: Hiba: A ket kepfile nem osszerakhato!\n"
            "a.bmp: 10 x 4, 24-bit; small.bmp: 8 x 4, 24-bit\n");
}

}  // namespace
}  // namespace aviedit::pictures
