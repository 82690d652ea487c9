// Reading OpenDML files by their indexes: our own (laid out in several forms by a small
// limit), indexes that lie, and a sparse file whose frames lie beyond 4 GiB.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "formats/avi_plan.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/open_dml_chunks.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PatternFrame;
using testing::SetU32At;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

// Sixty frames of 3600 stored bytes need at least four forms under this limit: a later form takes
// 56 + 3616 n bytes, so it holds 18 frames (65144 bytes) but not 19 (68760). The lies below reach
// into parts[3], so fewer frames or a larger limit could leave them without that form.
constexpr int kW = 40, kH = 30, kFrames = 60;
constexpr std::int64_t kLimit = 65536;

// Takes the same frame size, count and limit as the writer in SmallOpenDml. The tests aim at byte
// positions from this plan, so the two must change together.
AviPlan SmallPlan() { return PlanAviFile(StoredFrameBytes(kW, kH), kFrames, kLimit); }

Bytes SmallOpenDml() {
  TempDir dir;
  AviWriter writer(dir / "v.avi", testing::VideoHeader(kW, kH), kFrames, kLimit);
  for (int k = 0; k < kFrames; ++k) writer.WriteFrame(PatternFrame(kW, kH, k));
  writer.Finish();
  return testing::ReadAll(dir / "v.avi");
}

// Gives the first match, or b.size() when the code is absent.
std::size_t Find(const Bytes& b, const std::string& code) {
  const auto at = std::search(b.begin(), b.end(), code.begin(), code.end());
  return static_cast<std::size_t>(at - b.begin());
}

// Where the super index's entries begin, and entry `e` of form `part`'s standard index.
std::size_t SuperEntry(const Bytes& b, std::size_t e) { return Find(b, "indx") + 32 + 16 * e; }
// The 32 bytes are the chunk's 8-byte head and 24 bytes of fields. An entry here is a 32-bit
// offset and a 32-bit size; one in the super index takes 16 bytes because its offset is 64-bit.
std::size_t StandardEntry(const AviPlan& plan, std::size_t part, std::size_t e) {
  return static_cast<std::size_t>(plan.parts[part].index_start) + 32 + 8 * e;
}

TEST(OpenDmlReader, TakesTheFramesFromTheIndexesAtBothEndsOfEveryForm) {
  TempDir dir;
  testing::WriteAll(dir / "v.avi", SmallOpenDml());
  const AviPlan plan = SmallPlan();
  AviReader reader(dir / "v.avi");
  EXPECT_TRUE(reader.layout().frames_from_super_index);
  EXPECT_EQ(reader.layout().riff_forms, static_cast<int>(plan.parts.size()));
  EXPECT_EQ(reader.layout().dmlh_frames, static_cast<std::uint32_t>(kFrames));
  ASSERT_EQ(reader.frame_count(), kFrames);
  for (const RiffPart& part : plan.parts) {
    // A mistake in joining one form's index to the next shows at the edges, so the first and last
    // frame of each form are read.
    for (const int k : {part.first_frame, part.first_frame + part.frame_count - 1}) {
      // ChunkPosition is where the chunk's head starts; the pixels begin 8 bytes later.
      EXPECT_EQ(reader.FramePosition(k), plan.ChunkPosition(k) + 8);
      EXPECT_EQ(reader.ReadFrame(k), PatternFrame(kW, kH, k)) << "frame " << k;
    }
  }
}

struct Lie {
  const char* name;
  // Changes a copy of the good file in place; the plan tells it where the chunks lie.
  std::function<void(Bytes&, const AviPlan&)> spoil;
  const char* repair;  // empty: the index is passed over without a word
};

// Every lie leaves the index unused: the walk finds every frame, and a damaged index is named.
TEST(OpenDmlReader, AnIndexThatLiesIsPassedOverAndNamed) {
  // Both kinds of index keep their count of entries in use at byte 12. A super index entry starts
  // with a 64-bit offset, so a 1 written at its byte 4 moves it up by 4 GiB.
  const Lie lies[] = {
      {"super index entry past the end",
       [](Bytes& b, const AviPlan&) { SetU32At(b, SuperEntry(b, 1) + 4, 1); },
       "super index ignored: super index entry 1 points past the end"},
      {"super index entry at a frame",
       [](Bytes& b, const AviPlan& p) {
         // The low half is enough, as the high half is already 0 in so small a file. The entry
         // then leads to a real chunk, but to a frame.
         SetU32At(b, SuperEntry(b, 2), static_cast<std::uint32_t>(p.ChunkPosition(3)));
       },
       "super index ignored: super index entry 2 does not point at a standard index"},
      {"super index with more entries than room",
       [](Bytes& b, const AviPlan&) { SetU32At(b, Find(b, "indx") + 12, 1000); },
       "super index ignored: the super index lists more entries"},
      {"standard index with more entries than room",
       [](Bytes& b, const AviPlan& p) {
         // 1000 entries would take 8000 bytes, while a form here holds at most 18 frames.
         SetU32At(b, static_cast<std::size_t>(p.parts[1].index_start) + 12, 1000);
       },
       "super index ignored: the standard index of super index entry 1 lists more entries"},
      {"standard index entry one byte off",
       [](Bytes& b, const AviPlan& p) {
         // One byte further on, the 8 bytes before the position are no longer a chunk head.
         const std::size_t e = StandardEntry(p, 2, 0);
         SetU32At(b, e, LoadU32(b, e) + 1);
       },
       "super index ignored: index entry"},
      {"standard index entry past the end",
       [](Bytes& b, const AviPlan& p) { SetU32At(b, StandardEntry(p, 3, 1), 0xFFFFFFF0); },
       "super index ignored: an index entry points past the end"},
      {"standard index base past the end",
       [](Bytes& b, const AviPlan& p) {
         // Bytes 20 to 27 hold the base that the entries count from; a 1 in its high half moves it
         // up by 4 GiB.
         SetU32At(b, static_cast<std::size_t>(p.parts[1].index_start) + 24, 1);
       },
       "super index ignored: the standard index of super index entry 1 counts from past"},
      {"standard index entry at an idx1 entry",
       [](Bytes& b, const AviPlan& p) {
         // idx1 entries begin with "00dc" as a frame chunk does, but lie outside movi.
         const std::size_t idx1 = Find(b, "idx1");
         // Entries count from the "movi" code, 4 bytes before movi_start, and lead to the data
         // past a chunk head. Below, the first 8 skips the idx1 head and the second stands for the
         // chunk head, so stepping back 8 bytes lands on the first idx1 entry.
         const auto base = static_cast<std::size_t>(p.parts[0].movi_start - 4);
         SetU32At(b, StandardEntry(p, 0, 0), static_cast<std::uint32_t>(idx1 + 8 + 8 - base));
       },
       "super index ignored: frame 0 lies outside the movi lists"},
      {"a field index, which is passed over",
       [](Bytes& b, const AviPlan&) { b[Find(b, "indx") + 10] = 1; }, ""},
      {"no entries in use, passed over",
       [](Bytes& b, const AviPlan&) { SetU32At(b, Find(b, "indx") + 12, 0); }, ""},
      {"a standard index of another kind, passed over",
       [](Bytes& b, const AviPlan& p) {
         // Byte 11 is the index type: 1 lists chunks, as a standard index does, and 0 lists other
         // indexes.
         b[static_cast<std::size_t>(p.parts[2].index_start) + 11] = 0;
       },
       ""},
  };
  const Bytes good = SmallOpenDml();
  const AviPlan plan = SmallPlan();
  TempDir dir;
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.name);
    // Starts from the good bytes again, so that one lie does not add to another.
    Bytes b = good;
    lie.spoil(b, plan);
    testing::WriteAll(dir / "v.avi", b);
    AviReader reader(dir / "v.avi");
    if (*lie.repair == '\0') {
      EXPECT_THAT(reader.layout().repairs, IsEmpty());
    } else {
      // Exactly one repair is expected; its text is compared up to the length given in the table.
      EXPECT_THAT(reader.layout().repairs, ElementsAre(StartsWith(lie.repair)));
    }
    EXPECT_FALSE(reader.layout().frames_from_super_index);
    ASSERT_EQ(reader.frame_count(), kFrames);
    // The last frame lies in the last form, so the walk has to cross every form to reach it.
    EXPECT_EQ(reader.ReadFrame(kFrames - 1), PatternFrame(kW, kH, kFrames - 1));
  }
}

// An OpenDML file of five 8 x 4 frames whose second and third forms begin with a JUNK chunk of
// 3 and 2 GiB, left as holes: frames 3 and 4 and the last standard index lie beyond 5 GiB.
AviPlan SparsePlan() {
  // 8 pixels of 3 bytes make a row of 24 with no padding, and 4 rows make 96.
  constexpr std::int64_t s = 96;
  AviPlan plan;
  plan.open_dml = true;
  plan.frame_bytes = static_cast<std::uint32_t>(s);
  plan.frame_count = 5;
  plan.header_bytes = OpenDmlHeaderBytes(3);
  RiffPart first;
  first.frame_count = 2;
  first.movi_start = plan.header_bytes;
  first.index_start = first.movi_start + 2 * (s + 8);
  // The 40 is the head of the standard index (32) and of idx1 (8). Each frame adds 32 to its
  // pixels: 8 for the chunk head, 8 for the standard index entry and 16 for the idx1 entry.
  first.bytes = plan.header_bytes + 40 + 2 * (s + 32);
  plan.parts.push_back(first);
  std::int32_t next_frame = 2;
  // Each hole keeps its form below the 4 GiB that a 32-bit RIFF size can count, while the two
  // together carry the file past it.
  for (const auto& [junk, count] :
       {std::pair{std::int64_t{3} << 30, 1}, {std::int64_t{2} << 30, 2}}) {
    RiffPart part;
    part.first_frame = next_frame;
    part.frame_count = count;
    part.start = plan.parts.back().end();
    // The junk includes its own 8-byte head and lies between the 24-byte form header and the first
    // frame, so here movi_start is not right after the "movi" code.
    part.movi_start = part.start + 24 + junk;
    part.index_start = part.movi_start + count * (s + 8);
    part.bytes = 24 + junk + count * (s + 16) + 32;
    plan.parts.push_back(part);
    next_frame += count;
  }
  return plan;
}

void WriteSparse(const std::string& path, const AviPlan& plan) {
  BinaryFile file(path, BinaryFile::Mode::kCreate);
  file.Write(OpenDmlHeader(plan, testing::VideoHeader(8, 4)));
  for (std::size_t i = 0; i < plan.parts.size(); ++i) {
    const RiffPart& part = plan.parts[i];
    if (i > 0) {
      file.Seek(part.start);
      file.Write(ExtensionHeader(part));
      ByteSink junk;
      fourccir(junk, FourccValue("JUNK"));
      // The size field leaves out the chunk's own head: for 3 GiB it is 3221225472 - 8 =
      // 3221225464, which still fits in 32 bits.
      junk.U32(static_cast<std::uint32_t>(part.movi_start - part.start - 24 - 8));
      file.Write(junk.bytes());
    }
    // Jumps over the junk's body without writing it, which leaves the hole. In the first form it
    // stays at the end of the header.
    file.Seek(part.movi_start);
    for (std::int32_t k = part.first_frame; k < part.first_frame + part.frame_count; ++k) {
      file.WriteU32(FourccValue("00dc"));
      file.WriteU32(plan.frame_bytes);
      WriteFrame(file, PatternFrame(8, 4, k), testing::VideoHeader(8, 4));
    }
    file.Write(StandardIndex(plan, part));
    if (i == 0) file.Write(LegacyIndex(plan));
  }
}

TEST(OpenDmlReader, ReadsAndRewritesFramesBeyondFourGibibytesInASparseFile) {
  TempDir dir;
  const std::string path = dir / "sparse.avi";
  const AviPlan plan = SparsePlan();
  WriteSparse(path, plan);
  // The plan was summed by hand, so a wrong term in it shows here before the reader is tried.
  ASSERT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(plan.file_bytes()));
  ASSERT_GT(plan.ChunkPosition(3), std::int64_t{5} << 30);
  {
    AviReader reader(path, BinaryFile::Mode::kReadWrite);
    EXPECT_TRUE(reader.layout().frames_from_super_index);
    ASSERT_EQ(reader.frame_count(), 5);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(reader.FramePosition(k), plan.ChunkPosition(k) + 8);
      EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, k)) << "frame " << k;
    }
    // Pattern 40 is none of the five written before, so stale pixels cannot pass for the new ones.
    // The block then closes the file before it is opened again.
    reader.WriteFrame(4, PatternFrame(8, 4, 40));
  }
  AviReader reader(path);
  EXPECT_EQ(reader.ReadFrame(3), PatternFrame(8, 4, 3));
  EXPECT_EQ(reader.ReadFrame(4), PatternFrame(8, 4, 40));
  // The rows went where the index says, beyond 5 GiB, bottom row first.
  BinaryFile raw(path, BinaryFile::Mode::kRead);
  // One row: 8 pixels of 3 bytes.
  std::vector<std::uint8_t> bottom(24);
  raw.ReadAt(plan.ChunkPosition(4) + 8, bottom);
  const FrameBuffer written = PatternFrame(8, 4, 40);
  EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), written.row(3)));
}

}  // namespace
}  // namespace aviedit
