// aviedit-cli as a black box: exit statuses, what `info` prints, the picture `frame`
// writes, awkward file names, outputs left alone by a failing command, and a command
// stopped by a signal.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/avi_writer.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::Bytes;
using testing::CliResult;
using testing::RunCli;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

std::set<std::string> Listing(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Whether a command has begun writing: its output is made under a temporary name first.
bool HasTemporaryOutput(const TempDir& dir) {
  const std::set<std::string> names = Listing(dir);
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return name.find(".aviedit-") != std::string::npos;
  });
}

// A 10 x 6 video of ffmpeg's at 30000/1001 frames per second, rows top-down (its default);
// `piped` writes it through a pipe, which leaves no index and the sizes unset.
void MakeWithFfmpeg(const std::string& path, int frames, bool piped) {
  int status = -1;
  RunCommand(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=10x6:rate=30000/1001 "
      "-frames:v " +
          std::to_string(frames) + " -c:v rawvideo -pix_fmt bgr24 " +
          (piped ? "-f avi - | cat > " : "") + ShellQuote(path),
      &status);
  ASSERT_EQ(status, 0);
}

// The BMP that `frame` must write for a picture: the 54-byte header, rows bottom-up and
// padded to 4 bytes, resolution taken from the video's stream format.
Bytes ExpectedBmp(const FrameBuffer& f, std::int32_t pels_per_metre) {
  const std::uint32_t row = static_cast<std::uint32_t>(PaddedRowBytes(f.width()));
  const std::uint32_t image = row * static_cast<std::uint32_t>(f.height());
  Bytes b;
  testing::PutCode(b, "BM");
  testing::PutU32(b, 54 + image);
  testing::PutU32(b, 0);
  testing::PutU32(b, 54);
  testing::PutU32(b, 40);
  testing::PutU32(b, static_cast<std::uint32_t>(f.width()));
  testing::PutU32(b, static_cast<std::uint32_t>(f.height()));
  testing::PutU16(b, 1);
  testing::PutU16(b, 24);
  testing::PutU32(b, 0);
  testing::PutU32(b, image);
  testing::PutU32(b, static_cast<std::uint32_t>(pels_per_metre));
  testing::PutU32(b, static_cast<std::uint32_t>(pels_per_metre));
  testing::PutU32(b, 0);
  testing::PutU32(b, 0);
  for (int y = f.height() - 1; y >= 0; --y) {
    b.insert(b.end(), f.row(y), f.row(y) + f.stride());
    b.resize(b.size() + (row - f.stride()), 0);
  }
  return b;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Our own 10 x 4 video of three frames; 10 pixels need padded rows.
    BitmapHeader h = testing::VideoHeader(10, 4);
    h.biXPelsPerMeter = h.biYPelsPerMeter = 3780;
    AviWriter writer(inputs / "clip.avi", h, 3);
    for (int k = 0; k < 3; ++k) writer.WriteFrame(testing::PatternFrame(10, 4, k));
    writer.Finish();
    testing::WriteAll(inputs / "text.avi", Bytes(100, 'x'));
    testing::AviRecipe palette;
    palette.bit_count = 8;
    palette.palette_entries = 4;
    palette.frames.push_back(testing::PatternFrame(8, 4));
    testing::WriteAll(inputs / "palette.avi", testing::BuildAvi(palette));
  }

  TempDir inputs;
  TempDir work;
};

TEST_F(Cli, ExitStatuses) {
  const std::string clip = inputs / "clip.avi";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // a part of standard error, for refusals
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{}, 2, ""},
      {{"bogus"}, 2, ""},
      {{"bogus", clip}, 2, ""},
      {{"info"}, 2, ""},
      {{"frame", clip}, 2, ""},
      {{"frame", clip, "abc"}, 2, ""},
      {{"frame", clip, "1x"}, 2, ""},
      {{"frame", clip, "-1"}, 1, "Frame -1 is not in the video"},
      {{"frame", clip, "3"}, 1, "Frame 3 is not in the video"},
      {{"frame", clip, "999"}, 1, "Frame 999 is not in the video"},
      {{"frame", inputs / "text.avi", "0"}, 1, "Nem Avi file!"},
      {{"frame", inputs / "palette.avi", "0"}, 1, "Only uncompressed 24-bit videos"},
      {{"info", inputs / "missing.avi"}, 1, "File not found"},
      {{"info", inputs / "text.avi"}, 1, "Nem Avi file!"},
      {{"--threads", "0", "info", clip}, 2, ""},
      {{"--threads", "two", "info", clip}, 2, ""},
      {{"info", clip, "--threads"}, 2, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE("aviedit-cli" + shown);
    const CliResult r = RunCli(c.args, work.path().string());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 1) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
    if (c.status != 0) {
      EXPECT_NE(r.err, "");
    }
    EXPECT_TRUE(Listing(work).empty()) << "a failing command left a file";
  }
  EXPECT_NE(RunCli({"--help"}, work.path().string()).out.find("frame"), std::string::npos);
  EXPECT_EQ(RunCli({"--version"}, work.path().string()).out.rfind("aviedit-cli ", 0), 0u);
}

// The bytes of a video this program wrote, with the time of writing (HH:MM:SS in the credit
// of its header) blanked out: two runs a second apart differ there and nowhere else.
Bytes WithoutWritingTime(Bytes video) {
  const std::size_t end = std::min<std::size_t>(video.size(), 1024);
  for (std::size_t i = 0; i + 8 <= end; ++i) {
    const auto digit = [&](std::size_t at) { return video[at] >= '0' && video[at] <= '9'; };
    if (digit(i) && digit(i + 1) && video[i + 2] == ':' && digit(i + 3) && digit(i + 4) &&
        video[i + 5] == ':' && digit(i + 6) && digit(i + 7)) {
      std::fill_n(video.begin() + static_cast<std::ptrdiff_t>(i), 8, std::uint8_t{'-'});
      break;
    }
  }
  return video;
}

// The thread count, before or after the command's name, changes how fast, never what is
// written: a picture video, a resize, an effect in place and a cross-fade on one thread, on
// two, and on more threads than the videos have frames or rows.
TEST_F(Cli, EveryThreadCountWritesTheSameBytes) {
  testing::WritePatternVideo(inputs / "long.avi", 16, 6, 23);
  const std::string long_clip = inputs / "long.avi";
  const std::vector<std::vector<std::string>> commands = {
      {"resize", long_clip, "--width", "8", "--height", "5", "-o", "out.avi"},
      {"transition", "blend", long_clip, long_clip, "--length", "17", "-o", "out.avi"},
      {"effect", "blur", "work.avi", "--start", "2", "--end", "21", "--radius", "2"},
      {"effect", "rotate", "work.avi", "--start", "0", "--end", "1", "--degrees", "30"},
  };
  for (const auto& command : commands) {
    Bytes first;
    for (const std::string threads : {"1", "2", "7", "40"}) {
      std::string shown;
      for (const auto& a : command) shown += " " + a;
      SCOPED_TRACE("aviedit-cli --threads " + threads + shown);
      std::filesystem::remove(work / "out.avi");
      std::filesystem::copy_file(long_clip, work / "work.avi",
                                 std::filesystem::copy_options::overwrite_existing);
      std::vector<std::string> args = command;
      if (threads == "2") {
        args.insert(args.end(), {"--threads", threads});
      } else {
        args.insert(args.begin(), {"--threads", threads});
      }
      const CliResult r = RunCli(args, work.path().string());
      ASSERT_EQ(r.status, 0) << r.err;
      const Bytes written = WithoutWritingTime(
          testing::ReadAll(work / (command[0] == "effect" ? "work.avi" : "out.avi")));
      if (first.empty()) {
        first = written;
      } else {
        EXPECT_EQ(written, first);
      }
    }
  }
}

TEST_F(Cli, InfoPrintsItsEightLines) {
  MakeWithFfmpeg(inputs / "top_down.avi", 3, false);
  MakeWithFfmpeg(inputs / "streamed.avi", 4, true);
  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"clip.avi",
       "width: 10\nheight: 4\nbit count: 24\ncompression: 0\nframes: 3\ndeclared frames: 3\n"
       "rate: 25/1\nrow order: bottom-up\n"},
      {"top_down.avi",
       "width: 10\nheight: 6\nbit count: 24\ncompression: 0\nframes: 3\ndeclared frames: 3\n"
       "rate: 30000/1001\nrow order: top-down\n"},
      {"streamed.avi",
       "width: 10\nheight: 6\nbit count: 24\ncompression: 0\nframes: 4\ndeclared frames: 0\n"
       "rate: 30000/1001\nrow order: top-down\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CliResult r = RunCli({"info", inputs / c.file}, work.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.text);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Cli, FrameWritesABottomUpBmpOfTheFrame) {
  // Our own video, to the default name, its resolution carried over from the video.
  CliResult r = RunCli({"frame", inputs / "clip.avi", "1"}, work.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testing::ReadAll(work / "frame.bmp"),
            ExpectedBmp(testing::PatternFrame(10, 4, 1), 3780));

  // A top-down ffmpeg video gives the frame that ffmpeg decodes, stored bottom-up.
  MakeWithFfmpeg(inputs / "top_down.avi", 3, false);
  r = RunCli({"frame", inputs / "top_down.avi", "2", "-o", "two.bmp"}, work.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto decoded = testing::DecodeWithFfmpeg(inputs / "top_down.avi", 10, 6);
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(testing::ReadAll(work / "two.bmp"), ExpectedBmp(decoded[2], 0));
  EXPECT_EQ(Listing(work), (std::set<std::string>{"frame.bmp", "two.bmp"}));
}

TEST_F(Cli, Utf8NamesAndNamesBeginningWithADash) {
  const std::string video = "-ünnepi videó ő.avi";
  std::filesystem::copy_file(inputs / "clip.avi", work / video);
  CliResult r = RunCli({"info", "--", video}, work.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("width: 10\n", 0), 0u);

  r = RunCli({"frame", "-o", "-kép ű.bmp", "--", video, "2"}, work.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::ReadAll(work / "-kép ű.bmp"),
            ExpectedBmp(testing::PatternFrame(10, 4, 2), 3780));

  // A refusal names the file as it was given.
  r = RunCli({"frame", "--", video, "7"}, work.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(video), std::string::npos) << r.err;
}

TEST_F(Cli, AFailingCommandLeavesAnExistingOutputUntouched) {
  const Bytes before = {'k', 'e', 'e', 'p', '\n'};
  testing::WriteAll(work / "out.bmp", before);
  // A frame beyond the video, a file that is not a video, and a frame chunk too short for
  // its rows (found only when the frame is read).
  Bytes damaged;
  {
    testing::AviRecipe recipe;
    recipe.width = 8;
    recipe.height = 3;
    recipe.frames.push_back(testing::PatternFrame(8, 3));
    damaged = testing::BuildAvi(recipe);
    // Claim a fourth row in the stream format: the chunk then lacks a row.
    const std::string strf = "strf";
    const auto at = std::search(damaged.begin(), damaged.end(), strf.begin(), strf.end());
    damaged[static_cast<std::size_t>(at - damaged.begin()) + 16] = 4;
  }
  testing::WriteAll(inputs / "short.avi", damaged);
  const std::vector<std::vector<std::string>> failing = {
      {"frame", inputs / "clip.avi", "999", "-o", "out.bmp"},
      {"frame", inputs / "text.avi", "0", "-o", "out.bmp"},
      {"frame", inputs / "short.avi", "0", "-o", "out.bmp"},
  };
  for (const auto& args : failing) {
    SCOPED_TRACE(args[1]);
    const CliResult r = RunCli(args, work.path().string());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err, "");
    EXPECT_EQ(testing::ReadAll(work / "out.bmp"), before);
    EXPECT_EQ(Listing(work), std::set<std::string>{"out.bmp"});
  }
  EXPECT_NE(RunCli(failing[2], work.path().string()).err.find("Hibas scanline!"),
            std::string::npos);
}

TEST_F(Cli, ASignalStopsTheCommandWithStatus130AndNothingWritten) {
  // A 4 x 4 picture made into a video of 2.5 million frames: many seconds of work, stopped
  // as soon as its output has been begun.
  testing::WriteAll(inputs / "p.bmp", testing::BmpBytes(testing::PatternFrame(4, 4)));
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    const CliResult r = testing::RunCliAndSignal(
        {"picture", "gray", inputs / "p.bmp", "--seconds", "100000", "-o", "long.avi"},
        work.path().string(), signal_number, [&] { return HasTemporaryOutput(work); });
    EXPECT_EQ(r.signal, 0) << "the signal ended the program instead of stopping the work";
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Listing(work).empty()) << "an interrupted command left a file";
  }
}

}  // namespace
}  // namespace aviedit
