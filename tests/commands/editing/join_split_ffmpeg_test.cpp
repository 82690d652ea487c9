/*
 * Checks joining and splitting with ffmpeg as the outside judge. Two of the three inputs are made
 * by ffmpeg, the commands run on them, and ffmpeg's decoding of each result is compared frame by
 * frame with its decoding of the inputs. The steps depend on their order, since the joined file is
 * split again further down.
 */
#include <gtest/gtest.h>

#include "commands/editing/run_editing.h"
#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit::editing {
namespace {

using testing::DecodeWithFfmpeg;
using testing::FfprobeComplaints;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

constexpr int kWidth = 30;  // 90-byte rows: padded to 92 in our files
constexpr int kHeight = 16;

// Two seconds of ffmpeg's test pattern with an interleaved 16-bit sound stream, stored
// top-down as ffmpeg does by default, or bottom-up.
void WriteFfmpegVideo(const std::string& path, bool top_down) {
  int status = 0;
  // The vflip filter turns the picture over and flipped_raw_rgb only declares bottom-up storage,
  // so the two options together keep the picture upright.
  RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
                 std::to_string(kHeight) +
                 ":rate=25:duration=2 -f lavfi -i sine=f=440:sample_rate=8000:duration=2 " +
                 (top_down ? "" : "-vf vflip -flipped_raw_rgb 1 ") +
                 "-c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " + ShellQuote(path),
             &status);
  ASSERT_EQ(status, 0);
  AviReader video(path);
  // Confirms the row order the test relies on; 2 seconds at 25 frames per second give the 50
  // frames. A fatal assertion here leaves only this helper, not the calling test.
  ASSERT_EQ(video.top_down(), top_down);
  ASSERT_EQ(video.frame_count(), 50);
}

// The frames ffmpeg decodes from the file, after checking that ffprobe finds no fault.
std::vector<FrameBuffer> Decode(const std::string& path) {
  EXPECT_EQ(FfprobeComplaints(path), "") << path;
  return DecodeWithFfmpeg(path, kWidth, kHeight);
}

// Takes the frames from `from` up to but not including `to`, so the ranges 0 to 25 and 25 to 50
// share none; `to` must not exceed the size.
std::vector<FrameBuffer> Slice(const std::vector<FrameBuffer>& frames, std::size_t from,
                               std::size_t to) {
  return {frames.begin() + static_cast<long>(from), frames.begin() + static_cast<long>(to)};
}

void ExpectSameFrames(const std::vector<FrameBuffer>& actual,
                      const std::vector<FrameBuffer>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t k = 0; k < actual.size(); ++k) {
    ASSERT_TRUE(actual[k] == expected[k]) << what << " frame " << k;
  }
}

TEST(JoinSplitWithFfmpeg, VideosWithSoundJoinAndSplitByTheirFramesAlone) {
  TempDir dir;
  WriteFfmpegVideo(dir / "top-down.avi", true);
  WriteFfmpegVideo(dir / "bottom-up.avi", false);
  testing::WritePatternVideo(dir / "ours.avi", kWidth, kHeight, 30, 5);
  const auto top_down = DecodeWithFfmpeg(dir / "top-down.avi", kWidth, kHeight);
  const auto bottom_up = DecodeWithFfmpeg(dir / "bottom-up.avi", kWidth, kHeight);
  const auto ours = DecodeWithFfmpeg(dir / "ours.avi", kWidth, kHeight);
  ASSERT_EQ(top_down.size(), 50u);
  ASSERT_EQ(ours.size(), 30u);

  RecordingReporter reporter;
  Join({dir / "top-down.avi", dir / "bottom-up.avi", dir / "joined.avi"}, reporter);
  auto expected = top_down;
  expected.insert(expected.end(), bottom_up.begin(), bottom_up.end());
  ExpectSameFrames(Decode(dir / "joined.avi"), expected, "joined");

  Join({dir / "ours.avi", dir / "top-down.avi", dir / "mixed.avi"}, reporter);
  expected = ours;
  expected.insert(expected.end(), top_down.begin(), top_down.end());
  ExpectSameFrames(Decode(dir / "mixed.avi"), expected, "mixed");

  for (const char* input : {"top-down.avi", "bottom-up.avi"}) {
    SCOPED_TRACE(input);
    const auto& frames = std::string(input) == "top-down.avi" ? top_down : bottom_up;
    // A cut at 1 second falls on frame 25 of 50. The second pass writes the same two output names,
    // replacing the first pass's parts.
    Split({dir / input, 1, dir / "parts"}, reporter);
    ExpectSameFrames(Decode(dir / "parts/output1.avi"), Slice(frames, 0, 25), "output1");
    ExpectSameFrames(Decode(dir / "parts/output2.avi"), Slice(frames, 25, 50), "output2");
  }
  // The seam lies at 2 * 25 = frame 50, so this split gives the two joined inputs back.
  Split({dir / "joined.avi", 2, dir / "parts"}, reporter);
  ExpectSameFrames(Decode(dir / "parts/output1.avi"), top_down, "output1");
  ExpectSameFrames(Decode(dir / "parts/output2.avi"), bottom_up, "output2");
  // With cut 0 the first part has no frames to decode, so only ffprobe's view of the file is
  // checked.
  Split({dir / "joined.avi", 0, dir / "parts"}, reporter);
  EXPECT_EQ(FfprobeComplaints(dir / "parts/output1.avi"), "");
}

}  // namespace
}  // namespace aviedit::editing
