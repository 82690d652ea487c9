// Resizing a video: the scaled frames, the output's header and chunks, the frames the
// index lists, and the sizes refused.
#include "commands/pictures/resize_video.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit::pictures {
namespace {

using testing::PatternFrame;
using testing::ReadAll;
using testing::ReadAllFrames;
using testing::TempDir;
using testing::WriteAll;
using testing::WritePatternVideo;

// Opens the inputs and resizes in one go, writing to out.avi in `dir` and returning that path.
// `messages` may be null when the caller does not look at the reporter; errors from either step
// pass through to the caller.
std::string Resize(const TempDir& dir, const std::string& input, int width, int height,
                   std::string* messages = nullptr) {
  ResizeParams params;
  params.video = input;
  params.width = width;
  params.height = height;
  params.output = dir / "out.avi";
  RecordingReporter reporter;
  ResizeVideo(OpenResizeInputs(params), reporter);
  if (messages) *messages = reporter.messages();
  return params.output;
}

// With equal sizes each pixel must map to itself, so any shift or smoothing in the scaling would
// show here.
TEST(ResizeVideo, TheSameSizeGivesTheSameFrames) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 12, 5, 3);
  std::string messages;
  const std::string out = Resize(dir, dir / "in.avi", 12, 5, &messages);
  EXPECT_EQ(ReadAllFrames(out), ReadAllFrames(dir / "in.avi"));
  EXPECT_EQ(messages, "Kesz");
}

// Halving maps output pixel (x, y) to source pixel (2x, 2y), with no averaging. A frame of 320 x
// 240 takes 320 * 240 * 3 = 230400 bytes, and rows of 960 bytes need no padding.
TEST(ResizeVideo, HalvingTakesEveryOtherPixelAndDeclaresTheNewSize) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 640, 480, 2);
  const std::string out = Resize(dir, dir / "in.avi", 320, 240);
  AviReader video(out);
  EXPECT_EQ(video.width(), 320);
  EXPECT_EQ(video.height(), 240);
  EXPECT_EQ(video.header().biSizeImage, 230400u);
  ASSERT_EQ(video.frame_count(), 2);
  for (int n = 0; n < 2; ++n) {
    // The size the index gives for the frame must agree with the size the header declares.
    EXPECT_EQ(video.layout().frames[static_cast<std::size_t>(n)].size, 230400u);
    const FrameBuffer source = PatternFrame(640, 480, n);
    const FrameBuffer frame = video.ReadFrame(n);
    // Mismatches are counted and checked once per frame, so a broken scaler gives one failure line
    // instead of up to 76800.
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        wrong += !std::equal(frame.pixel(x, y), frame.pixel(x, y) + 3, source.pixel(2 * x, 2 * y));
      }
    }
    EXPECT_EQ(wrong, 0) << "frame " << n;
  }
  EXPECT_EQ(testing::FfprobeComplaints(out), "");
  // An independent decoder must see the same pixels as the project's own reader, so a mistake
  // shared by writer and reader cannot hide.
  EXPECT_EQ(testing::DecodeWithFfmpeg(out, 320, 240), ReadAllFrames(out));
}

TEST(ResizeVideo, ResizesEveryFrameTheIndexListsFromAnyCommonLayout) {
  // A top-down file with padded rows (10 pixels), sound chunks between the frames, and a
  // main header that claims more frames than the file holds.
  TempDir dir;
  testing::AviRecipe recipe;
  // Ten pixels take 30 bytes, stored as 32; the negative height makes the file top-down.
  recipe.width = 10;
  recipe.height = -4;
  recipe.audio_stream = true;
  // The output must count the three frames that are really there, not copy this 9 into its own
  // header.
  recipe.declared_frames = 9;
  for (int k = 0; k < 3; ++k) recipe.frames.push_back(PatternFrame(10, 4, k));
  WriteAll(dir / "in.avi", testing::BuildAvi(recipe));
  const std::string out = Resize(dir, dir / "in.avi", 20, 8);
  const std::vector<FrameBuffer> frames = ReadAllFrames(out);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(AviReader(out).main_header().dwTotalFrames, 3u);
  // Doubling: every even pixel of the result is a source pixel.
  EXPECT_TRUE(std::equal(frames[2].pixel(6, 4), frames[2].pixel(6, 4) + 3,
                         PatternFrame(10, 4, 2).pixel(3, 2)));
}

// A resized copy of no frames would hold nothing of use: it is refused, and nothing written.
TEST(ResizeVideo, AVideoOfNoFramesIsRefused) {
  TempDir dir;
  AviWriter(dir / "in.avi", testing::VideoHeader(8, 4), 0).Finish();
  // The message ends with the input's path; the / binds tighter than the +, so the path is joined
  // first.
  EXPECT_THAT([&] { static_cast<void>(Resize(dir, dir / "in.avi", 4, 2)); },
              ::testing::ThrowsMessage<Error>(
                  ::testing::StrEq("The video holds no frames to resize: " + dir / "in.avi")));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
}

// Each row breaks one rule: a width that is no multiple of 4, a zero or negative side, a side that
// is too large, or an output that is the input itself. 16388 is a multiple of 4, so its size alone
// must get it refused.
TEST(ResizeVideo, RefusesSizesItCannotWriteBeforeAnythingIsWritten) {
  TempDir dir;
  WritePatternVideo(dir / "in.avi", 8, 4, 2);
  const std::vector<std::uint8_t> input = ReadAll(dir / "in.avi");
  struct Case {
    int width, height;
    std::string output;
  };
  const Case cases[] = {
      {30, 4, dir / "out.avi"},    {0, 4, dir / "out.avi"},  {-4, 4, dir / "out.avi"},
      {8, 0, dir / "out.avi"},     {8, -3, dir / "out.avi"}, {16388, 4, dir / "out.avi"},
      {8, 16385, dir / "out.avi"}, {8, 4, dir / "in.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " to " << c.output);
    // Puts a one-byte file in the output's place; finding that byte again afterwards proves that a
    // refused run did not truncate or replace it.
    WriteAll(dir / "out.avi", {7});
    ResizeParams params{dir / "in.avi", c.width, c.height, c.output};
    RecordingReporter reporter;
    EXPECT_THROW(ResizeVideo(OpenResizeInputs(params), reporter), Error);
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_EQ(ReadAll(dir / "out.avi"), std::vector<std::uint8_t>{7});
    EXPECT_EQ(ReadAll(dir / "in.avi"), input);
    // Just in.avi and out.avi may remain, so a temporary file left behind fails the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  }
}

}  // namespace
}  // namespace aviedit::pictures
