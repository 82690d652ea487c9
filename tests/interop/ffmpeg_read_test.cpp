// Videos that ffmpeg writes open with our reader, give the header fields ffmpeg stored,
// and every frame equals the frame ffmpeg itself decodes from the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::DecodeWithFfmpeg;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

struct FfmpegVideo {
  const char* name;
  int width;
  int height;
  int frames;
  const char* rate;  // as ffmpeg takes it
  std::uint32_t dwRate;
  std::uint32_t dwScale;
  bool top_down;  // ffmpeg's default; bottom-up needs vflip and flipped_raw_rgb
  bool audio;     // a pcm_s16le stream interleaved with the frames
  bool piped;     // written to standard output: no index, sizes left unset
};

std::string MakeWithFfmpeg(const FfmpegVideo& v, const TempDir& dir) {
  const std::string path = dir / (std::string(v.name) + ".avi");
  std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(v.width) + "x" +
      std::to_string(v.height) + ":rate=" + v.rate;
  if (v.audio) command += " -f lavfi -i sine=frequency=440:sample_rate=8000 -shortest";
  command += " -frames:v " + std::to_string(v.frames);
  if (!v.top_down) command += " -vf vflip -flipped_raw_rgb 1";
  command += " -c:v rawvideo -pix_fmt bgr24";
  if (v.audio) command += " -c:a pcm_s16le";
  command += v.piped ? " -f avi - | cat > " + ShellQuote(path) : " " + ShellQuote(path);
  int status = -1;
  RunCommand(command, &status);
  EXPECT_EQ(status, 0) << command;
  return path;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A top-down picture as a video stores it bottom-up, each row padded to 4 bytes.
std::vector<std::uint8_t> StoredBottomUp(const FrameBuffer& f) {
  const std::size_t row = PaddedRowBytes(f.width());
  std::vector<std::uint8_t> out(row * static_cast<std::size_t>(f.height()), 0);
  for (int y = 0; y < f.height(); ++y) {
    std::copy_n(f.row(y), f.stride(),
                out.data() + static_cast<std::size_t>(f.height() - 1 - y) * row);
  }
  return out;
}

class FfmpegWritten : public ::testing::TestWithParam<FfmpegVideo> {};

TEST_P(FfmpegWritten, OpensWithItsFieldsAndEveryFrameAsFfmpegDecodesIt) {
  const FfmpegVideo& v = GetParam();
  TempDir dir;
  const std::string path = MakeWithFfmpeg(v, dir);

  if (v.piped) {
    // The fixture must really be what a streamed writer leaves: no index, sizes unset.
    const auto bytes = testing::ReadAll(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 4, bytes.begin() + 8, [](auto b) { return b == 0xFF; }));
    EXPECT_FALSE(Contains(bytes, "idx1"));
  }

  AviReader reader(path);
  EXPECT_NO_THROW(reader.RequireTrueColour());
  EXPECT_EQ(reader.width(), v.width);
  EXPECT_EQ(reader.height(), v.height);
  EXPECT_EQ(reader.header().biBitCount, 24);
  EXPECT_EQ(reader.header().biCompression, 0u);
  EXPECT_EQ(reader.top_down(), v.top_down);
  EXPECT_EQ(reader.stream_header().dwRate, v.dwRate);
  EXPECT_EQ(reader.stream_header().dwScale, v.dwScale);
  EXPECT_EQ(reader.frame_count(), v.frames);
  if (!v.piped) {
    EXPECT_EQ(reader.main_header().dwTotalFrames, static_cast<std::uint32_t>(v.frames));
  }

  const std::vector<FrameBuffer> expected = DecodeWithFfmpeg(path, v.width, v.height);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(v.frames));
  FrameBuffer frame;
  std::vector<std::uint8_t> stored(PaddedRowBytes(v.width) * static_cast<std::size_t>(v.height));
  for (int k = 0; k < v.frames; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    reader.ReadFrame(k, frame);
    EXPECT_TRUE(frame == expected[static_cast<std::size_t>(k)]);
    reader.ReadFrameBottomUp(k, stored);
    EXPECT_TRUE(stored == StoredBottomUp(expected[static_cast<std::size_t>(k)]));
  }
}

// Widths 320 and 64 need no row padding; 322 and 10 do (968 and 32 bytes a row).
INSTANTIATE_TEST_SUITE_P(
    Videos, FfmpegWritten,
    ::testing::Values(
        FfmpegVideo{"w320_top_down_25", 320, 24, 3, "25", 25, 1, true, false, false},
        FfmpegVideo{"w320_bottom_up_25", 320, 24, 3, "25", 25, 1, false, false, false},
        FfmpegVideo{"w64_top_down_ntsc", 64, 16, 4, "30000/1001", 30000, 1001, true, false, false},
        FfmpegVideo{"w64_bottom_up_ntsc", 64, 16, 4, "30000/1001", 30000, 1001, false, false,
                    false},
        FfmpegVideo{"w322_top_down_25", 322, 8, 3, "25", 25, 1, true, false, false},
        FfmpegVideo{"w322_bottom_up_ntsc", 322, 8, 3, "30000/1001", 30000, 1001, false, false,
                    false},
        FfmpegVideo{"w10_top_down_audio", 10, 6, 5, "25", 25, 1, true, true, false},
        FfmpegVideo{"w10_bottom_up_audio_ntsc", 10, 6, 5, "30000/1001", 30000, 1001, false, true,
                    false},
        FfmpegVideo{"w10_piped_top_down", 10, 6, 4, "25", 25, 1, true, false, true},
        FfmpegVideo{"w322_piped_bottom_up_audio", 322, 4, 3, "25", 25, 1, false, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Pictures of our own, given to ffmpeg as raw frames on its standard input, come back out of
// the file it writes unchanged, whichever row order it stores (vflip with flipped_raw_rgb
// stores the flipped rows bottom-up, which is the same picture): the comparison does not
// rest on ffmpeg's decoder alone.
TEST(FfmpegWrittenFromOurPictures, GiveBackThePicturesThatWentIn) {
  for (const bool top_down : {true, false}) {
    SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
    TempDir dir;
    const int w = 10, h = 5, frames = 3;
    std::vector<std::uint8_t> raw;
    for (int k = 0; k < frames; ++k) {
      const FrameBuffer f = testing::PatternFrame(w, h, k);
      raw.insert(raw.end(), f.bytes().begin(), f.bytes().end());
    }
    testing::WriteAll(dir / "in.raw", raw);
    const std::string command =
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgr24 -s 10x5 -r 25 -i - " +
        std::string(top_down ? "" : "-vf vflip -flipped_raw_rgb 1 ") +
        "-c:v rawvideo -pix_fmt bgr24 " + ShellQuote(dir / "v.avi") + " < " +
        ShellQuote(dir / "in.raw");
    int status = -1;
    RunCommand(command, &status);
    ASSERT_EQ(status, 0) << command;

    AviReader reader(dir / "v.avi");
    EXPECT_EQ(reader.top_down(), top_down);
    ASSERT_EQ(reader.frame_count(), frames);
    for (int k = 0; k < frames; ++k) {
      EXPECT_TRUE(reader.ReadFrame(k) == testing::PatternFrame(w, h, k)) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace aviedit
