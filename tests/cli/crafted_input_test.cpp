// aviedit-cli on crafted and damaged videos: what a video without frames costs the commands
// that copy it, and the repairs a damaged input needed said on standard error.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using testing::CliResult;
using testing::RunCli;
using testing::TempDir;

// A video that claims the largest picture and holds no frames: its header says a frame is
// 768 MiB, and its file is under 1 KiB.
void WriteLargeEmptyVideo(const std::string& path) {
  AviRecipe r;
  r.width = r.height = 16384;
  r.index = AviRecipe::Index::kNone;
  testing::WriteAll(path, testing::BuildAvi(r));
}

// Far less than one 16384 x 16384 frame (768 MiB), far more than the program needs.
constexpr long kNoFrameKib = 256 * 1024;

// The most memory one run of aviedit-cli in `dir` held at once (its peak resident set), in
// KiB. /usr/bin/time starts it and gives the figure: a program started straight from this
// process is charged this process's memory too, up to its exec.
long PeakKib(const TempDir& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + testing::ShellQuote(dir.path().string()) +
                        " && /usr/bin/time -f %M -o peak.txt " +
                        testing::ShellQuote(AVIEDIT_CLI_PATH);
  for (const std::string& arg : args) command += " " + testing::ShellQuote(arg);
  static_cast<void>(testing::RunCommand(command + " >/dev/null 2>&1"));
  const std::vector<std::uint8_t> peak = testing::ReadAll(dir / "peak.txt");
  // A command that fails gets a line of its own in front of the figure.
  const std::string text(peak.begin(), peak.end());
  const std::size_t last = text.find_last_of('\n', text.size() - 2);
  return std::stol(text.substr(last == std::string::npos ? 0 : last + 1));
}

TEST(CraftedInput, AVideoWithoutFramesIsCopiedWithoutAFrameBuffer) {
  TempDir dir;
  WriteLargeEmptyVideo(dir / "empty.avi");
  const std::vector<std::vector<std::string>> commands = {
      {"join", "empty.avi", "empty.avi", "-o", "out.avi"},
      {"transition", "blend", "empty.avi", "empty.avi", "--length", "0", "-o", "out.avi"},
      {"transition", "wipe", "empty.avi", "empty.avi", "--length", "0", "-o", "out.avi"},
      {"repair", "empty.avi", "-o", "out.avi"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    std::filesystem::remove(dir / "out.avi");
    const CliResult r = RunCli(args, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    const AviReader out(dir / "out.avi");
    EXPECT_EQ(out.frame_count(), 0);
    EXPECT_EQ(out.width(), 16384);
    EXPECT_LT(PeakKib(dir, args), kNoFrameKib);
  }
}

// A resized copy of nothing is refused, so that a script sees the input held no frames.
TEST(CraftedInput, ResizingAVideoWithoutFramesIsRefused) {
  TempDir dir;
  WriteLargeEmptyVideo(dir / "empty.avi");
  const CliResult r =
      RunCli({"resize", "empty.avi", "--width", "64", "--height", "48", "-o", "out.avi"},
             dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "aviedit-cli: The video holds no frames to resize: empty.avi\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
  EXPECT_LT(
      PeakKib(dir, {"resize", "empty.avi", "--width", "64", "--height", "48", "-o", "out.avi"}),
      kNoFrameKib);
}

// A picture whose rows are said to start at byte 10, inside its file header, is refused by that
// name, and nothing is written.
TEST(CraftedInput, APictureWhoseRowsStartInsideItsHeadersIsRefused) {
  TempDir dir;
  testing::Bytes bmp = testing::BmpBytes(testing::PatternFrame(4, 3));
  bmp[10] = 10;
  testing::WriteAll(dir / "p.bmp", bmp);
  const CliResult r = RunCli({"picture", "hue", "p.bmp", "-o", "out.avi"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "aviedit-cli: Damaged BMP picture (its pixel rows would start inside its headers): "
            "p.bmp\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
}

// A capture of 60 frames of 8 x 4 without an index, cut in its last frame.
void WriteCutCapture(const std::string& path) {
  AviRecipe r;
  r.index = AviRecipe::Index::kNone;
  for (int k = 0; k < 60; ++k) r.frames.push_back(testing::PatternFrame(8, 4, k));
  testing::Bytes bytes = testing::BuildAvi(r);
  bytes.resize(bytes.size() - 10);
  testing::WriteAll(path, bytes);
}

// Every command that writes a new video from a damaged one says what the reader repaired,
// a warning line for each repair naming the file, and goes on to its end.
TEST(CraftedInput, CommandsOnADamagedVideoSayItsRepairs) {
  TempDir dir;
  WriteCutCapture(dir / "cut.avi");
  testing::WritePatternVideo(dir / "whole.avi", 8, 4, 60);
  const std::string srt = "1\n00:00:00,000 --> 00:00:01,000\nhi\n";
  testing::WriteAll(dir / "lines.srt", testing::Bytes(srt.begin(), srt.end()));
  const std::string repairs =
      "aviedit-cli: cut.avi: movi list cut short by the end of the file\n"
      "aviedit-cli: cut.avi: last frame cut short: 59 of 60 frames read\n";
  const std::vector<std::vector<std::string>> commands = {
      {"join", "whole.avi", "cut.avi", "-o", "out.avi"},
      {"split", "cut.avi", "--at", "1", "-d", "parts"},
      {"resize", "cut.avi", "--width", "4", "--height", "2", "-o", "out.avi"},
      {"transition", "blend", "cut.avi", "whole.avi", "--length", "5", "-o", "out.avi"},
      {"caption", "cut.avi", "--text", "hi", "--x", "0", "--y", "0", "--seconds", "1", "-o",
       "out.avi"},
      {"subtitles", "cut.avi", "lines.srt", "--seconds", "1", "-o", "out.avi"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const CliResult r = RunCli(args, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, repairs);
  }
}

}  // namespace
}  // namespace aviedit
