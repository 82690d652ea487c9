// Damaged captures made from a file that ffmpeg writes, with sound: each is read to the frames
// that ffmpeg decodes from the same damaged file, and says what was repaired.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RunCommand;
using testing::ShellQuote;
using ::testing::StartsWith;
using testing::TempDir;

constexpr int kW = 32, kH = 16, kFrames = 10;

std::size_t Find(const Bytes& b, const std::string& code, std::size_t from = 0) {
  const auto at =
      std::search(b.begin() + static_cast<long>(from), b.end(), code.begin(), code.end());
  return static_cast<std::size_t>(at - b.begin());
}
std::size_t FindLast(const Bytes& b, const std::string& code, std::size_t before) {
  const auto end = b.begin() + static_cast<long>(before);
  const auto at = std::find_end(b.begin(), end, code.begin(), code.end());
  return static_cast<std::size_t>(at - b.begin());
}
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}
void SetU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Every frame ffmpeg decodes, one packet one frame (no frame made up or dropped for timing).
std::vector<FrameBuffer> FfmpegFrames(const std::string& path) {
  const std::string raw = RunCommand("ffmpeg -v error -i " + ShellQuote(path) +
                                     " -map 0:v:0 -fps_mode passthrough -f rawvideo "
                                     "-pix_fmt bgr24 -");
  std::vector<FrameBuffer> frames;
  const std::size_t bytes = std::size_t{kW} * kH * 3;
  for (std::size_t at = 0; at + bytes <= raw.size(); at += bytes) {
    FrameBuffer f(kW, kH);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(raw.data()) + at, bytes, f.row(0));
    frames.push_back(std::move(f));
  }
  return frames;
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> spoil;
  const char* repair;  // the start of the first repair
  // ffmpeg reads a frame where the wrong index entry points; the reader walks to the real
  // frame, so the frames to match are those of the undamaged file.
  bool frames_of_the_source = false;
};

TEST(FfmpegSalvage, DamagedCapturesGiveTheFramesFfmpegGivesAndTheirRepair) {
  TempDir dir;
  const std::string source = dir / "source.avi";
  int status = -1;
  // Every frame of the game of life differs from the one before it.
  const std::string make =
      "ffmpeg -nostdin -v error -y -f lavfi -i life=size=32x16:rate=25:mold=10:ratio=0.5:seed=1 "
      "-f lavfi -i sine=frequency=440:sample_rate=8000 -frames:v 10 -shortest -c:v rawvideo "
      "-pix_fmt bgr24 -c:a pcm_s16le ";
  RunCommand(make + ShellQuote(source), &status);
  ASSERT_EQ(status, 0);
  const Bytes good = testing::ReadAll(source);
  const Damage cases[] = {
      {"cut in its last frame",
       [](Bytes& b) { b.resize(FindLast(b, "00dc", Find(b, "idx1")) + 8 + 500); },
       "movi list cut short by the end of the file"},
      {"an index offset that is wrong",
       [](Bytes& b) {
         const std::size_t entry = Find(b, "00dc", Find(b, "00dc", Find(b, "idx1")) + 4);
         SetU32(b, entry + 8, 3);
       },
       "index ignored:", true},
      {"13 stray bytes in the movi list",
       [](Bytes& b) {
         const std::size_t movi = Find(b, "movi");
         const std::size_t at = Find(b, "00dc", Find(b, "00dc", movi) + 4);
         b.insert(b.begin() + static_cast<long>(at), 13, 0x5A);
         SetU32(b, 4, U32At(b, 4) + 13);
         SetU32(b, movi - 4, U32At(b, movi - 4) + 13);
       },
       ""},
      {"an index that lists the first half of the frames",
       [](Bytes& b) {
         const std::size_t idx1 = Find(b, "idx1");
         SetU32(b, idx1 + 4, U32At(b, idx1 + 4) / 32 * 16);
       },
       "index ignored: it lists fewer frames than the movi list holds"},
      {"RIFF and movi sizes that lie",
       [](Bytes& b) {
         SetU32(b, 4, 100);
         SetU32(b, Find(b, "movi") - 4, 0x7FFF0000);
       },
       "movi list cut short by the end of the file"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.spoil(b);
    const std::string path = dir / "damaged.avi";
    testing::WriteAll(path, b);
    const std::vector<FrameBuffer> expected = FfmpegFrames(c.frames_of_the_source ? source : path);
    ASSERT_GT(expected.size(), 0u);
    AviReader reader(path);
    ASSERT_FALSE(reader.layout().repairs.empty());
    EXPECT_THAT(reader.layout().repairs.front(), StartsWith(c.repair));
    ASSERT_EQ(reader.frame_count(), static_cast<int>(expected.size()));
    for (int k = 0; k < reader.frame_count(); ++k) {
      EXPECT_EQ(reader.ReadFrame(k), expected[static_cast<std::size_t>(k)]) << "frame " << k;
    }
  }
  EXPECT_EQ(FfmpegFrames(source).size(), static_cast<std::size_t>(kFrames));
}

}  // namespace
}  // namespace aviedit
