// Videos that our writer makes satisfy ffprobe without a complaint and decode in ffmpeg
// to exactly the frames we wrote, at 25 frames per second.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::DecodeWithFfmpeg;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

std::string FfprobeRate(const std::string& path) {
  std::string out = RunCommand(
      "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate,codec_name "
      "-of default=nw=1 " +
      ShellQuote(path));
  return out;
}

void ExpectFfmpegAgrees(const std::string& path, const std::vector<FrameBuffer>& frames, int w,
                        int h) {
  EXPECT_EQ(testing::FfprobeComplaints(path), "");
  EXPECT_EQ(testing::FfprobeFrameCount(path), static_cast<int>(frames.size()));
  EXPECT_EQ(FfprobeRate(path), "codec_name=rawvideo\nr_frame_rate=25/1\n");
  const std::vector<FrameBuffer> decoded = DecodeWithFfmpeg(path, w, h);
  ASSERT_EQ(decoded.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_TRUE(decoded[k] == frames[k]) << "frame " << k;
  }
}

struct Size {
  int width;
  int height;
};

class OurVideo : public ::testing::TestWithParam<Size> {};

// 320 needs no row padding; 322, 10 and 1 pixels do (968, 32 and 4 bytes a row).
TEST_P(OurVideo, PassesFfprobeAndDecodesToOurFrames) {
  const auto [w, h] = GetParam();
  TempDir dir;
  std::vector<FrameBuffer> frames;
  for (int k = 0; k < 4; ++k) frames.push_back(testing::PatternFrame(w, h, k));
  testing::WriteVideo(dir / "ours.avi", frames);
  ExpectFfmpegAgrees(dir / "ours.avi", frames, w, h);
}

INSTANTIATE_TEST_SUITE_P(Widths, OurVideo,
                         ::testing::Values(Size{320, 8}, Size{322, 6}, Size{10, 4}, Size{1, 3}),
                         [](const auto& test) {
                           return "w" + std::to_string(test.param.width) + "x" +
                                  std::to_string(test.param.height);
                         });

// OpenDML videos, laid out in several forms by a small limit as a long video is by the real
// one: two forms, many, a frame larger than a form, and a first form that holds them all.
struct OpenDmlCase {
  const char* name;
  int width;
  int height;
  int frames;
  std::int64_t riff_limit;
};

class OurOpenDmlVideo : public ::testing::TestWithParam<OpenDmlCase> {};

TEST_P(OurOpenDmlVideo, PassesFfprobeAndDecodesToOurFrames) {
  const OpenDmlCase& c = GetParam();
  TempDir dir;
  std::vector<FrameBuffer> frames;
  for (int k = 0; k < c.frames; ++k) frames.push_back(testing::PatternFrame(c.width, c.height, k));
  {
    AviWriter writer(dir / "ours.avi", testing::VideoHeader(c.width, c.height), c.frames,
                     c.riff_limit);
    ASSERT_TRUE(writer.plan().open_dml);
    for (const FrameBuffer& f : frames) writer.WriteFrame(f);
    writer.Finish();
  }
  ExpectFfmpegAgrees(dir / "ours.avi", frames, c.width, c.height);
  AviReader reader(dir / "ours.avi");
  ASSERT_EQ(reader.frame_count(), c.frames);
  for (int k = 0; k < c.frames; ++k) {
    EXPECT_TRUE(reader.ReadFrame(k) == frames[static_cast<std::size_t>(k)]) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OurOpenDmlVideo,
    ::testing::Values(OpenDmlCase{"two_forms", 40, 30, 18, 65536},
                      OpenDmlCase{"seven_forms_padded_rows", 42, 30, 120, 65536},
                      OpenDmlCase{"frames_larger_than_a_form", 64, 32, 3, 4096},
                      OpenDmlCase{"one_form", 40, 30, 17, 65536}),
    [](const auto& test) { return std::string(test.param.name); });

// A top-down ffmpeg video copied frame by frame through the stored-row path comes out
// bottom-up in our layout and still decodes to the frames ffmpeg wrote.
TEST(OurVideoFromFfmpeg, ACopyOfATopDownPaddedVideoDecodesToTheSameFrames) {
  TempDir dir;
  const std::string source = dir / "source.avi";
  int status = -1;
  RunCommand(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=322x10:rate=25 -frames:v 3 "
      "-c:v rawvideo -pix_fmt bgr24 " +
          ShellQuote(source),
      &status);
  ASSERT_EQ(status, 0);
  const std::vector<FrameBuffer> original = DecodeWithFfmpeg(source, 322, 10);
  ASSERT_EQ(original.size(), 3u);

  AviReader reader(source);
  ASSERT_TRUE(reader.top_down());
  {
    AviWriter writer(dir / "copy.avi", reader.header(), reader.frame_count());
    std::vector<std::uint8_t> rows(writer.frame_bytes());
    for (int k = 0; k < reader.frame_count(); ++k) {
      reader.ReadFrameBottomUp(k, rows);
      writer.WriteStoredFrame(rows);
    }
    writer.Finish();
  }
  ExpectFfmpegAgrees(dir / "copy.avi", original, 322, 10);
}

}  // namespace
}  // namespace aviedit
