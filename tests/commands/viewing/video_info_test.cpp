// What `info` prints for an OpenDML file: the lines of every video, then its RIFF forms and
// the whole count of its dmlh beside the first form's declared frames.

#include <gtest/gtest.h>

#include "commands/viewing/video_info.h"
#include "formats/avi_writer.h"
#include "support/fixtures.h"

namespace aviedit::viewing {
namespace {

TEST(VideoInfo, AnOpenDmlFileGivesItsFormsAndBothCounts) {
  testing::TempDir dir;
  const int frames = 60;
  AviWriter writer(dir / "v.avi", testing::VideoHeader(40, 30), frames, 65536);
  for (int k = 0; k < frames; ++k) writer.WriteFrame(testing::PatternFrame(40, 30, k));
  writer.Finish();
  const int first = writer.plan().parts.front().frame_count;
  EXPECT_EQ(DescribeVideo(dir / "v.avi"),
            "width: 40\nheight: 30\nbit count: 24\ncompression: 0\nframes: 60\ndeclared frames: " +
                std::to_string(first) + "\nrate: 25/1\nrow order: bottom-up\nriff forms: " +
                std::to_string(writer.plan().parts.size()) + "\ndmlh frames: 60\n");
  // A video in the 4620-byte layout prints the lines it always did.
  testing::WritePatternVideo(dir / "old.avi", 40, 30, 3);
  EXPECT_EQ(DescribeVideo(dir / "old.avi"),
            "width: 40\nheight: 30\nbit count: 24\ncompression: 0\nframes: 3\ndeclared frames: "
            "3\nrate: 25/1\nrow order: bottom-up\n");
}

}  // namespace
}  // namespace aviedit::viewing
