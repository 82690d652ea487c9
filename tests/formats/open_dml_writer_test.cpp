// The layout decision and the OpenDML files the writer makes past it. The real limit is
// 1 GiB; a small limit lays tiny videos out in several forms, as a long one is.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "formats/avi_plan.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/open_dml_chunks.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::PatternFrame;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

// 6220800 bytes; a row of 5760 is a multiple of 4 and needs no padding.
constexpr std::uint32_t kFullHd = 1920 * 1080 * 3;

// The caller makes sure that four bytes follow `at`; nothing here checks it.
std::string CodeAt(const std::vector<std::uint8_t>& b, std::int64_t at) {
  const auto i = static_cast<std::ptrdiff_t>(at);
  return std::string(b.begin() + i, b.begin() + i + 4);
}
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::int64_t at) {
  return LoadU32(b, static_cast<std::size_t>(at));
}
// The low half comes first. The high half is widened before the shift, since a 32-bit value cannot
// be shifted by 32.
std::int64_t U64At(const std::vector<std::uint8_t>& b, std::int64_t at) {
  return static_cast<std::int64_t>(U32At(b, at) | (std::uint64_t{U32At(b, at + 4)} << 32));
}

// The properties every OpenDML plan has: forms back to back from the header on, none larger
// than the limit unless it holds one frame, each full but the last, the frames all counted.
void ExpectSoundPlan(const AviPlan& plan, std::int64_t limit) {
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(plan.open_dml);
  const std::int64_t s = plan.frame_bytes;
  // The super index in the header has a 16-byte entry for each form, so the header's size depends
  // on how many there are.
  EXPECT_EQ(plan.header_bytes, OpenDmlHeaderBytes(static_cast<std::int64_t>(plan.parts.size())));
  std::int64_t next_start = 0;
  std::int32_t next_frame = 0;
  for (std::size_t i = 0; i < plan.parts.size(); ++i) {
    SCOPED_TRACE("form " + std::to_string(i));
    const RiffPart& p = plan.parts[i];
    EXPECT_EQ(p.start, next_start);
    EXPECT_EQ(p.first_frame, next_frame);
    ASSERT_GE(p.frame_count, 1);
    // The first form's frames follow the whole header. A later form has just 24 bytes before them:
    // RIFF, size, "AVIX", LIST, size and "movi".
    EXPECT_EQ(p.movi_start, i == 0 ? plan.header_bytes : p.start + 24);
    EXPECT_EQ(p.index_start, p.movi_start + p.frame_count * (s + 8));
    // What another frame would add to this form: 8 for its chunk head, 8 for its standard index
    // entry and, in the first form alone, 16 for its idx1 entry.
    const std::int64_t one_more = i == 0 ? s + 32 : s + 16;
    // The standard index takes 32 + 8 n bytes after the frames, and the first form adds an idx1 of
    // 8 + 16 n. A later form of 18 frames of 3600 bytes takes 24 + 18 x 3608 + 32 + 144 = 65144.
    EXPECT_EQ(p.bytes, p.index_start + 32 + 8 * p.frame_count +
                           (i == 0 ? 8 + 16 * p.frame_count : 0) - p.start);
    if (p.frame_count > 1) {
      EXPECT_LE(p.bytes, limit);
    }
    // A form may end only when the next frame would not fit: with the 65144 above, 65144 + 3616 =
    // 68760 is past 65536. The last form ends where the frames do, so it is exempt.
    if (i + 1 < plan.parts.size()) {
      EXPECT_GT(p.bytes + one_more, limit);
    }
    next_start = p.end();
    next_frame = p.first_frame + p.frame_count;
  }
  EXPECT_EQ(next_frame, plan.frame_count);
}

TEST(AviPlan, TheOldLayoutUpToOneGibibyteAndOpenDmlPastIt) {
  struct Case {
    // The counts sit on the edges: 172 frames fill a form of 1 GiB, so 344 make two forms and 345
    // start a third, and 720 are four full forms and 32 frames.
    std::int32_t frames;
    std::size_t forms;  // 1 with the old layout
  };
  // 172 frames of 1920 x 1080 take 1069986356 bytes in the old layout, 173 take 6220824 more
  // than 1 GiB; 720 frames reach past 4 GiB.
  for (const Case c :
       {Case{0, 1}, Case{172, 1}, Case{173, 2}, Case{344, 2}, Case{345, 3}, Case{720, 5}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    const AviPlan plan = PlanAviFile(kFullHd, c.frames);
    ASSERT_EQ(plan.parts.size(), c.forms);
    if (c.forms == 1) {
      EXPECT_FALSE(plan.open_dml);
      // 4628 is the 4620 bytes before the first chunk and the 8-byte idx1 head; 24 is a chunk head
      // and an idx1 entry.
      EXPECT_EQ(plan.file_bytes(), 4628 + c.frames * (std::int64_t{kFullHd} + 24));
      EXPECT_LE(plan.file_bytes(), kRiffLimit);
      // With no frames there is no chunk to ask the position of.
      if (c.frames > 0) {
        EXPECT_EQ(plan.ChunkPosition(0), 4620);
      }
    } else {
      ExpectSoundPlan(plan, kRiffLimit);
    }
  }
  const AviPlan past_4_gib = PlanAviFile(kFullHd, 720);
  // Four forms of at most 1 GiB come before the fifth, so it starts no later than 4 GiB; its own
  // 32 frames carry its index past that.
  EXPECT_GT(past_4_gib.parts.back().index_start, std::int64_t{1} << 32);
  EXPECT_GT(past_4_gib.ChunkPosition(719), std::int64_t{1} << 32);
}

TEST(AviPlan, EveryFrameCountAndLimitGivesFormsThatFitTheLimit) {
  for (const std::int64_t limit : {std::int64_t{4096}, std::int64_t{65536}, kRiffLimit}) {
    // At 4 bytes a frame the heads and index entries outweigh the pixels, so a plan that left them
    // out of its sum would pass the limit here first.
    for (const std::uint32_t s : {4u, 96u, 3600u, 20000u, kFullHd}) {
      for (const std::int32_t frames : {1, 2, 17, 18, 19, 100, 1000}) {
        const AviPlan plan = PlanAviFile(s, frames, limit);
        // Videos that fit, such as one 4-byte frame under the real limit, keep the old layout and
        // have no OpenDML plan to check.
        if (!plan.open_dml) continue;
        SCOPED_TRACE("limit " + std::to_string(limit) + ", frames of " + std::to_string(s) + ", " +
                     std::to_string(frames) + " frames");
        ExpectSoundPlan(plan, limit);
      }
    }
  }
  // A frame larger than the limit still gets a form of its own.
  const AviPlan big_frames = PlanAviFile(20000, 3, 4096);
  // One frame to a form, the least there can be; ExpectSoundPlan does not hold such a form to the
  // limit.
  EXPECT_EQ(big_frames.parts.size(), 3u);
}

TEST(AviPlan, TheIndexesPastFourGibibytesHoldWholeOffsets) {
  const AviPlan plan = PlanAviFile(kFullHd, 720);
  ASSERT_EQ(plan.parts.size(), 5u);
  BitmapHeader header = testing::VideoHeader(1920, 1080);
  // The header and indexes are built in memory from the plan alone, so offsets past 4 GiB are
  // checked without writing a file of that size.
  const auto head = OpenDmlHeader(plan, header);
  ASSERT_EQ(static_cast<std::int64_t>(head.size()), plan.header_bytes);
  // Counted back from the header's end: 12 bytes of movi list head, 268 of the odml list, 90 more,
  // the super index's 24 + 16 x 5 = 104 bytes, and its 8-byte head.
  const std::int64_t indx = plan.header_bytes - 12 - 268 - 90 - (24 + 16 * 5) - 8;
  ASSERT_EQ(CodeAt(head, indx), "indx");
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("form " + std::to_string(i));
    const RiffPart& part = plan.parts[i];
    const std::int64_t entry = indx + 32 + 16 * static_cast<std::int64_t>(i);
    EXPECT_EQ(U64At(head, entry), part.index_start);
    // The size covers the whole index chunk with its head: 32 + 8 x 172 = 1408 for a full form.
    EXPECT_EQ(U32At(head, entry + 8), 32 + 8u * static_cast<std::uint32_t>(part.frame_count));
    EXPECT_EQ(U32At(head, entry + 12), static_cast<std::uint32_t>(part.frame_count));
    const auto ix = StandardIndex(plan, part);
    EXPECT_EQ(CodeAt(ix, 0), "ix00");
    // The 64-bit base carries the distance into the file, which lets the entries stay 32-bit.
    const std::int64_t base = U64At(ix, 20);
    EXPECT_EQ(base, part.movi_start - 4);
    for (std::int32_t k = 0; k < part.frame_count; ++k) {
      // An entry leads to the pixels, 8 bytes past the chunk head. The sum is 64-bit because base
      // is.
      EXPECT_EQ(base + U32At(ix, 32 + 8 * k), plan.ChunkPosition(part.first_frame + k) + 8);
    }
    if (i > 0) {
      const auto avix = ExtensionHeader(part);
      EXPECT_EQ(CodeAt(avix, 8), "AVIX");
      // A RIFF size leaves out the code and the size field themselves, 8 bytes.
      EXPECT_EQ(U32At(avix, 4), part.bytes - 8);
    }
  }
  // Makes sure that the loop above met an offset whose high half is not 0.
  EXPECT_GT(plan.parts[4].index_start, std::int64_t{1} << 32);
}

// A video of `frames` frames of w x h written with a small limit, read back whole.
std::vector<std::uint8_t> WriteOpenDml(const std::string& path, int w, int h, int frames,
                                       std::int64_t limit) {
  // The count and limit are given before the first frame, as the header that precedes the frames
  // depends on both.
  AviWriter writer(path, testing::VideoHeader(w, h), frames, limit);
  for (int k = 0; k < frames; ++k) writer.WriteFrame(PatternFrame(w, h, k));
  // The file is read while the writer still exists, so Finish and not the destructor has to
  // complete it.
  writer.Finish();
  return testing::ReadAll(path);
}

TEST(OpenDmlWriter, WritesEveryFormWhereItsPlanSays) {
  TempDir dir;
  const int w = 40, h = 30, frames = 60;
  const std::uint32_t s = StoredFrameBytes(w, h);
  const AviPlan plan = PlanAviFile(s, frames, 65536);
  // Guarantees forms in the middle, which are neither first nor last.
  ASSERT_GE(plan.parts.size(), 4u);
  const auto b = WriteOpenDml(dir / "v.avi", w, h, frames, 65536);
  ASSERT_EQ(static_cast<std::int64_t>(b.size()), plan.file_bytes());

  const RiffPart& first = plan.parts.front();
  EXPECT_EQ(CodeAt(b, 0), "RIFF");
  EXPECT_EQ(U32At(b, 4), first.bytes - 8);
  EXPECT_EQ(CodeAt(b, 8), "AVI ");
  // This count covers the first form alone, while the stream header and dmlh count the whole
  // video.
  EXPECT_EQ(U32At(b, 48), static_cast<std::uint32_t>(first.frame_count));  // avih
  EXPECT_EQ(U32At(b, 140), static_cast<std::uint32_t>(frames));            // strh dwLength
  // The dmlh chunk is the last thing before the 12-byte movi list head and takes 256 bytes with
  // its own head.
  const std::int64_t dmlh = plan.header_bytes - 12 - 256;
  EXPECT_EQ(CodeAt(b, dmlh - 4), "odml");
  EXPECT_EQ(CodeAt(b, dmlh), "dmlh");
  EXPECT_EQ(U32At(b, dmlh + 8), static_cast<std::uint32_t>(frames));
  EXPECT_EQ(CodeAt(b, plan.header_bytes - 4), "movi");
  // idx1 follows the first form's standard index with no gap and lists that form's frames alone.
  const std::int64_t idx1 = first.index_start + 32 + 8 * first.frame_count;
  EXPECT_EQ(CodeAt(b, idx1), "idx1");
  EXPECT_EQ(U32At(b, idx1 + 4), 16u * static_cast<std::uint32_t>(first.frame_count));
  // Byte 16 is the offset field of the first entry: 8 for the idx1 head and 8 into the entry.
  EXPECT_EQ(U32At(b, idx1 + 16), 4u);  // the first frame, counted from the "movi" code
  for (const RiffPart& part : plan.parts) {
    SCOPED_TRACE("form at " + std::to_string(part.start));
    if (part.start > 0) {
      EXPECT_EQ(CodeAt(b, part.start), "RIFF");
      EXPECT_EQ(U32At(b, part.start + 4), part.bytes - 8);
      EXPECT_EQ(CodeAt(b, part.start + 8), "AVIX");
      EXPECT_EQ(CodeAt(b, part.movi_start - 4), "movi");
    }
    EXPECT_EQ(CodeAt(b, part.movi_start), "00dc");
    EXPECT_EQ(CodeAt(b, part.index_start), "ix00");
    EXPECT_EQ(U32At(b, part.index_start + 12), static_cast<std::uint32_t>(part.frame_count));
  }

  AviReader reader(dir / "v.avi");
  ASSERT_EQ(reader.frame_count(), frames);
  // The reader hands out the header's count as stored, although it finds all 60 frames.
  EXPECT_EQ(reader.main_header().dwTotalFrames, static_cast<std::uint32_t>(first.frame_count));
  for (int k = 0; k < frames; ++k) {
    EXPECT_EQ(reader.FramePosition(k), plan.ChunkPosition(k) + 8);
    EXPECT_EQ(reader.ReadFrame(k), PatternFrame(w, h, k)) << "frame " << k;
  }
}

TEST(OpenDmlWriter, AVideoThatFitsTheLimitKeepsTheOldLayout) {
  TempDir dir;
  // 4628 + 16 x (3600 + 24) bytes fit in 65536; one frame more does not.
  const auto fits = WriteOpenDml(dir / "a.avi", 40, 30, 16, 65536);
  // 62612 bytes. A 17th frame would make 66236, and the 18 below would take 69860 in the old
  // layout.
  EXPECT_EQ(fits.size(), 4628u + 16u * 3624u);
  EXPECT_EQ(CodeAt(fits, 4616), "movi");
  const auto over = WriteOpenDml(dir / "b.avi", 40, 30, 18, 65536);
  const AviPlan plan = PlanAviFile(3600, 18, 65536);
  ASSERT_EQ(plan.parts.size(), 2u);
  EXPECT_EQ(static_cast<std::int64_t>(over.size()), plan.file_bytes());
  EXPECT_EQ(CodeAt(over, plan.parts[1].start + 8), "AVIX");
}

TEST(AviWriter, RefusesOnlyWhatNoVideoCanHold) {
  TempDir dir;
  EXPECT_THAT(
      [] { CheckVideoFits(std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, 8, 8); },
      ThrowsMessage<Error>(StartsWith("The output would be larger than an AVI file can hold")));
  // Both refusals come from the constructor, before a frame is written: a negative count, and a
  // width one past the 16384 accepted below.
  EXPECT_THROW(AviWriter(dir / "neg.avi", testing::VideoHeader(8, 8), -1), Error);
  EXPECT_THROW(AviWriter(dir / "huge.avi", testing::VideoHeader(16385, 8), 1), Error);
  // 8 GB of frames of the largest picture: OpenDML, a form for each frame.
  const AviWriter big(dir / "big.avi", testing::VideoHeader(16384, 16384), 10);
  // A frame takes 16384 x 16384 x 3 = 805306368 bytes, so two would pass 1 GiB. The plan is ready
  // once the writer is made; no frame is needed.
  EXPECT_TRUE(big.plan().open_dml);
  EXPECT_EQ(big.plan().parts.size(), 10u);
  // The 4620-byte layout alone still refuses it.
  BinaryFile file(dir / "old.avi", BinaryFile::Mode::kCreate);
  // Ten such frames are 8053063680 bytes, more than a single 32-bit RIFF size can count.
  EXPECT_THAT(
      [&] { Aviheaderir(file, 10, testing::VideoHeader(16384, 16384)); },
      ThrowsMessage<Error>(StartsWith("The output would be larger than an AVI file can hold")));
}

}  // namespace
}  // namespace aviedit
