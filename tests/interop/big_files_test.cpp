// Files past 1 and 4 GiB with real bytes, outside the everyday suite (ctest label "big",
// run by scripts/test-big): the writer just under and just over 1 GiB and past 4 GiB, each
// read back by our reader and by ffprobe and ffmpeg; and ffmpeg's own OpenDML output past
// 1 GiB read by its indexes. Each file is removed behind its test.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "formats/avi_plan.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

constexpr int kW = 1920, kH = 1080;

// Frame k: one pattern with k stamped into the first and the last row, so that every frame
// differs from its neighbours without a pattern made per frame.
FrameBuffer StampedFrame(const FrameBuffer& base, int k) {
  FrameBuffer f = base;
  for (const int y : {0, f.height() - 1}) {
    for (int i = 0; i < 4; ++i) f.row(y)[i] = static_cast<std::uint8_t>(k >> (8 * i));
  }
  return f;
}

// Calls `each` with every frame ffmpeg decodes from the file, one at a time; gives the count.
int ForEachFfmpegFrame(const std::string& path, int w, int h,
                       const std::function<void(int, const FrameBuffer&)>& each) {
  FILE* pipe = ::popen(
      ("ffmpeg -v error -i " + ShellQuote(path) + " -map 0:v:0 -f rawvideo -pix_fmt bgr24 -")
          .c_str(),
      "r");
  if (!pipe) return -1;
  FrameBuffer f(w, h);
  int n = 0;
  while (std::fread(f.row(0), 1, f.size_bytes(), pipe) == f.size_bytes()) each(n++, f);
  ::pclose(pipe);
  return n;
}

void ExpectEveryReaderAgrees(const std::string& path, int frames,
                             const std::function<FrameBuffer(int)>& expected) {
  EXPECT_EQ(testing::FfprobeComplaints(path), "");
  EXPECT_EQ(testing::FfprobeFrameCount(path), frames);
  AviReader reader(path);
  ASSERT_EQ(reader.frame_count(), frames);
  FrameBuffer ours;
  int mismatches = 0;
  const int decoded = ForEachFfmpegFrame(path, kW, kH, [&](int k, const FrameBuffer& f) {
    reader.ReadFrame(k, ours);
    const FrameBuffer want = expected(k);
    if (!(f == want) || !(ours == want)) ++mismatches;
  });
  EXPECT_EQ(decoded, frames);
  EXPECT_EQ(mismatches, 0);
}

struct BigCase {
  const char* name;
  int frames;
  std::size_t forms;
};

class BigOutput : public ::testing::TestWithParam<BigCase> {};

TEST_P(BigOutput, IsReadFrameForFrameByUsFfprobeAndFfmpeg) {
  const BigCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "big.avi";
  const FrameBuffer base = testing::PatternFrame(kW, kH);
  {
    AviWriter writer(path, testing::VideoHeader(kW, kH), c.frames);
    ASSERT_EQ(writer.plan().parts.size(), c.forms);
    for (int k = 0; k < c.frames; ++k) writer.WriteFrame(StampedFrame(base, k));
    writer.Finish();
  }
  const AviPlan plan = PlanAviFile(StoredFrameBytes(kW, kH), c.frames);
  EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), plan.file_bytes());
  {
    AviReader reader(path);
    EXPECT_EQ(reader.layout().frames_from_super_index, plan.open_dml);
    EXPECT_EQ(reader.main_header().dwTotalFrames,
              static_cast<std::uint32_t>(plan.parts.front().frame_count));
  }
  ExpectEveryReaderAgrees(path, c.frames, [&](int k) { return StampedFrame(base, k); });
}

// 172 frames of 1920 x 1080 keep the 4620-byte layout just under 1 GiB; 173 are just over;
// 720 reach past 4 GiB.
INSTANTIATE_TEST_SUITE_P(Sizes, BigOutput,
                         ::testing::Values(BigCase{"just_under_1_GiB", 172, 1},
                                           BigCase{"just_over_1_GiB", 173, 2},
                                           BigCase{"past_4_GiB", 720, 5}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BigFfmpegOpenDml, IsReadByItsIndexesAtBothEndsOfEachForm) {
  TempDir dir;
  const std::string path = dir / "ffmpeg.avi";
  const int frames = 200;  // 1.24 GB: two forms
  int status = -1;
  RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " +
                 std::to_string(frames) + " -c:v rawvideo -pix_fmt bgr24 " + ShellQuote(path),
             &status);
  ASSERT_EQ(status, 0);
  AviReader reader(path);
  EXPECT_TRUE(reader.layout().frames_from_super_index);
  EXPECT_EQ(reader.layout().riff_forms, 2);
  EXPECT_EQ(reader.layout().dmlh_frames, static_cast<std::uint32_t>(frames));
  ASSERT_EQ(reader.frame_count(), frames);
  EXPECT_LT(reader.main_header().dwTotalFrames, static_cast<std::uint32_t>(frames));
  // The forms meet where a frame does not follow its neighbour directly.
  std::vector<int> ends{0};
  const auto chunks = reader.layout().frames.chunks();
  for (std::size_t k = 1; k < chunks.size(); ++k) {
    if (chunks[k].data_position != chunks[k - 1].data_position + chunks[k - 1].size + 8) {
      ends.push_back(static_cast<int>(k) - 1);
      ends.push_back(static_cast<int>(k));
    }
  }
  ends.push_back(frames - 1);
  ASSERT_EQ(ends.size(), 4u);
  // ffmpeg's avih counts the first form's frames and the one that opened the second form.
  EXPECT_NEAR(ends[2], static_cast<int>(reader.main_header().dwTotalFrames), 1);
  FrameBuffer ours;
  int checked = 0;
  ForEachFfmpegFrame(path, kW, kH, [&](int k, const FrameBuffer& f) {
    if (std::find(ends.begin(), ends.end(), k) == ends.end()) return;
    reader.ReadFrame(k, ours);
    EXPECT_TRUE(ours == f) << "frame " << k;
    ++checked;
  });
  EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace aviedit
