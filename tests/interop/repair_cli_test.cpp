// aviedit-cli on damaged and crafted files: repair writes a clean copy of what the file still
// holds and says each repair on standard error; an in-place effect refuses the file and
// leaves it byte for byte as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::RunCli;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

// Returns the offset of the first match at or after `from`. Without a match std::search gives
// b.end(), so the result is b.size() and not an error; `from` must not exceed the size of b.
std::size_t Find(const Bytes& b, const std::string& code, std::size_t from = 0) {
  const auto at =
      std::search(b.begin() + static_cast<long>(from), b.end(), code.begin(), code.end());
  return static_cast<std::size_t>(at - b.begin());
}

// The hash of each frame ffmpeg decodes, one packet one frame.
std::string FrameHashes(const std::string& path) {
  // In framemd5 output the lines that start with # are headers and the sixth field is the hash.
  // Dropping the timestamps before it lets two files compare equal on picture content alone, one
  // line a frame.
  return RunCommand("ffmpeg -v error -i " + ShellQuote(path) +
                    " -map 0:v:0 -fps_mode passthrough -f framemd5 - | grep -v '^#' | "
                    "awk '{print $6}'");
}

TEST(RepairCli, ACutCaptureGivesACleanCopyOfItsWholeFrames) {
  TempDir dir;
  int status = -1;
  RunCommand(
      "ffmpeg -nostdin -v error -y -f lavfi -i "
      "life=size=32x16:rate=25:mold=10:ratio=0.5:seed=1 -f lavfi -i "
      "sine=sample_rate=8000 -frames:v 10 -shortest -c:v rawvideo -pix_fmt bgr24 "
      "-c:a pcm_s16le " +
          ShellQuote(dir / "capture.avi"),
      &status);
  ASSERT_EQ(status, 0);
  Bytes b = testing::ReadAll(dir / "capture.avi");
  const std::string frame_code = "00dc";
  // The entries of idx1 repeat the code "00dc", so the backward search has to stop where idx1
  // begins; otherwise it would find an index entry and not the last frame's chunk.
  const auto last_frame = std::find_end(b.begin(), b.begin() + static_cast<long>(Find(b, "idx1")),
                                        frame_code.begin(), frame_code.end());
  // The 8 bytes are the chunk's code and size. A 32 x 16 frame holds 32 * 3 * 16 = 1536 bytes, so
  // 500 of them leave about a third of the tenth frame, and idx1 is gone as well.
  b.resize(static_cast<std::size_t>(last_frame - b.begin()) + 8 + 500);  // inside the last frame
  testing::WriteAll(dir / "cut.avi", b);

  const testing::CliResult r =
      RunCli({"repair", "cut.avi", "-o", "clean.avi"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "aviedit-cli: cut.avi: movi list cut short by the end of the file\n"
            "aviedit-cli: cut.avi: last frame cut short: 9 of 10 frames read\n");
  const std::string clean = FrameHashes(dir / "clean.avi");
  EXPECT_EQ(clean, FrameHashes(dir / "cut.avi"));
  EXPECT_EQ(std::count(clean.begin(), clean.end(), '\n'), 9);

  const testing::CliResult info = RunCli({"info", "clean.avi"}, dir.path().string());
  EXPECT_THAT(info.out, ::testing::Not(HasSubstr("repair")));
  // Repairing the repaired file must find nothing to say, which shows that the first pass left no
  // damage behind.
  const testing::CliResult again =
      RunCli({"repair", "clean.avi", "-o", "again.avi"}, dir.path().string());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
}

TEST(RepairCli, AnInPlaceEffectRefusesADamagedOrCraftedFileAndLeavesItAsItWas) {
  testing::AviRecipe r;
  for (int k = 0; k < 3; ++k) r.frames.push_back(testing::PatternFrame(8, 4, k));
  const Bytes good = testing::BuildAvi(r);
  const std::size_t idx1 = Find(good, "idx1");
  // Offsets in idx1 count from the "movi" code, so frame 0, right behind those four letters, has
  // offset 4.
  const std::size_t base = Find(good, "movi");
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  Bytes into_idx1 = good;  // entry 1 at the "00dc" of entry 0
  // An idx1 entry is 16 bytes: code, flags, offset, size. Past the 8-byte chunk header, 16 skips
  // entry 0 and 8 more reaches the offset field of entry 1.
  testing::SetU32At(into_idx1, idx1 + 8 + 16 + 8, static_cast<std::uint32_t>(idx1 + 8 - base));
  Bytes repeated = good;  // entry 2 at frame 0
  testing::SetU32At(repeated, idx1 + 8 + 32 + 8, 4);
  Bytes cut = good;
  // Ending 10 bytes before idx1 removes the whole index and also the tail of what precedes it, so
  // the movi list promises more bytes than the file has.
  cut.resize(idx1 - 10);
  const Case cases[] = {
      {"an entry into idx1", into_idx1, "index ignored: frame 1 lies outside the movi lists"},
      {"a repeated entry", repeated, "index ignored: frame 2 overlaps or repeats"},
      {"a cut capture", cut, "movi list cut short by the end of the file"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteAll(dir / "v.avi", c.file);
    const testing::CliResult result = RunCli({"effect", "gray", "v.avi"}, dir.path().string());
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_THAT(result.err, HasSubstr("an in-place effect changes only an undamaged video"));
    EXPECT_EQ(testing::ReadAll(dir / "v.avi"), c.file);
  }
}

}  // namespace
}  // namespace aviedit
