// Damaged captures: each is read to its last whole frame, and says what was repaired.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using testing::Bytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::PatternFrame;
using testing::SetU32At;
using testing::TempDir;

std::size_t Find(const Bytes& b, const std::string& code) {
  for (std::size_t i = 0; i + 4 <= b.size(); ++i) {
    if (std::equal(code.begin(), code.end(), b.begin() + static_cast<long>(i))) return i;
  }
  return b.size();
}

std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// Three frames with a sound stream between them, as a capture tool writes them.
Bytes Capture() {
  AviRecipe r;
  r.audio_stream = true;
  for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(8, 4, k));
  return testing::BuildAvi(r);
}

struct Damage {
  const char* name;
  std::function<Bytes()> make;
  int frames;                        // the whole frames read, from frame 0 on
  std::vector<std::string> repairs;  // what the reader says it repaired
};

TEST(Salvage, DamagedCapturesAreReadToTheirWholeFrames) {
  const std::size_t movi = Find(Capture(), "movi");
  // Behind frame 0 and the sound chunk after it.
  const std::size_t stray_at = Find(Capture(), "00dc") + 8 + 96 + 8 + 8;
  const Damage cases[] = {
      {"an index entry that points elsewhere",
       [] {
         Bytes b = Capture();
         SetU32At(b, Find(b, "idx1") + 8 + 3 * 16 + 8, 3);  // entry 3: frame 1
         return b;
       },
       3,
       {"index ignored: index entry 3 does not point at a frame"}},
      {"an index that lists the first frame alone",
       [] {
         Bytes b = Capture();
         SetU32At(b, Find(b, "idx1") + 4, 2 * 16);
         return b;
       },
       3,
       {"index ignored: it lists fewer frames than the movi list holds"}},
      {"a capture cut in its last frame",
       [] {
         Bytes b = Capture();
         b.resize(Find(b, "idx1") - 20);
         return b;
       },
       2,
       {"movi list cut short by the end of the file", "last frame cut short: 2 of 3 frames read"}},
      {"a capture that declares no frame count, cut in its last frame",
       [] {
         AviRecipe r;
         r.declared_frames = 0;
         r.index = AviRecipe::Index::kNone;
         for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(8, 4, k));
         Bytes b = testing::BuildAvi(r);
         b.resize(b.size() - 1);
         return b;
       },
       2,
       {"movi list cut short by the end of the file", "last frame cut short: 2 of 3 frames read"}},
      {"a capture cut in its index",
       [] {
         Bytes b = Capture();
         b.resize(Find(b, "idx1") + 40);
         return b;
       },
       3,
       {"index cut short by the end of the file: ignored"}},
      {"13 stray bytes in the movi list",
       [stray_at] {
         Bytes b = Capture();
         b.insert(b.begin() + static_cast<long>(stray_at), 13, 0x5A);
         SetU32At(b, 4, U32At(b, 4) + 13);
         SetU32At(b, Find(b, "movi") - 4, U32At(b, Find(b, "movi") - 4) + 13);
         return b;
       },
       3,
       // The odd list size hides idx1 behind its pad byte: the frames are walked.
       {"13 bytes skipped at byte " + std::to_string(stray_at)}},
      {"RIFF and movi sizes that lie",
       [movi] {
         Bytes b = Capture();
         SetU32At(b, 4, 100);
         SetU32At(b, movi - 4, 0x7FFF0000);
         return b;
       },
       3,
       {"movi list cut short by the end of the file"}},
      {"a movi size too small for its chunks",
       [movi] {
         Bytes b = Capture();
         SetU32At(b, movi - 4, 4 + 16 + 8 + 96);  // the first sound chunk and frame
         return b;
       },
       3,
       {"movi list size too small: the chunks behind it taken in"}},
      {"a RIFF size too small for its frames",
       [] {
         Bytes b = Capture();
         SetU32At(b, 4, 100);
         return b;
       },
       3,
       {"RIFF size too small for its frames: passed over"}},
  };
  TempDir dir;
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteAll(dir / "d.avi", c.make());
    AviReader reader(dir / "d.avi");
    EXPECT_THAT(reader.layout().repairs, ElementsAreArray(c.repairs));
    ASSERT_EQ(reader.frame_count(), c.frames);
    for (int k = 0; k < c.frames; ++k) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, k));
  }
}

// A frame chunk of no bytes is a dropped frame: it repeats the frame before it, from the index
// or from the walk alike; dropped frames in front of the first frame have nothing to repeat.
TEST(Salvage, ADroppedFrameRepeatsTheFrameBeforeIt) {
  for (const auto index : {AviRecipe::Index::kFromMovi, AviRecipe::Index::kNone}) {
    AviRecipe r;
    r.index = index;
    r.frames = {PatternFrame(8, 4, 0), PatternFrame(8, 4, 1)};
    testing::MoviList movi;
    testing::PutCode(movi.bytes, "LIST");
    testing::PutU32(movi.bytes, 0);
    testing::PutCode(movi.bytes, "movi");
    movi.Add("00dc", {});
    movi.Add("00dc", testing::FrameData(r, r.frames[0]));
    movi.Add("00dc", {});
    movi.Add("00dc", {});
    movi.Add("00dc", testing::FrameData(r, r.frames[1]));
    SetU32At(movi.bytes, 4, static_cast<std::uint32_t>(movi.bytes.size() - 8));
    Bytes file = testing::FileHead(r);
    const std::size_t movi_start = file.size();
    testing::Append(file, movi.bytes);
    if (index != AviRecipe::Index::kNone) {
      testing::Append(file, testing::IndexChunk(r, movi, movi_start));
    }
    SetU32At(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    TempDir dir;
    testing::WriteAll(dir / "v.avi", file);
    AviReader reader(dir / "v.avi");
    EXPECT_EQ(reader.layout().dropped_frames, 3u);
    EXPECT_TRUE(reader.layout().repairs.empty());
    ASSERT_EQ(reader.frame_count(), 4);
    for (const int k : {0, 1, 2}) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, 0)) << k;
    EXPECT_EQ(reader.ReadFrame(3), PatternFrame(8, 4, 1));
  }
}

// Dropped frames behind the last frame that idx1 lists are frames it does not list: the index
// is ignored and the walk repeats the last frame for them.
TEST(Salvage, DroppedFramesBehindTheIndexedOnesAreNotLeftOut) {
  AviRecipe r;
  r.frames = {PatternFrame(8, 4, 0), PatternFrame(8, 4, 1)};
  testing::MoviList movi;
  testing::PutCode(movi.bytes, "LIST");
  testing::PutU32(movi.bytes, 0);
  testing::PutCode(movi.bytes, "movi");
  movi.Add("00dc", testing::FrameData(r, r.frames[0]));
  movi.Add("00dc", testing::FrameData(r, r.frames[1]));
  testing::MoviList listed = movi;  // what the index lists: the two frames alone
  movi.Add("00dc", {});
  movi.Add("00dc", {});
  SetU32At(movi.bytes, 4, static_cast<std::uint32_t>(movi.bytes.size() - 8));
  Bytes file = testing::FileHead(r);
  const std::size_t movi_start = file.size();
  testing::Append(file, movi.bytes);
  testing::Append(file, testing::IndexChunk(r, listed, movi_start));
  SetU32At(file, 4, static_cast<std::uint32_t>(file.size() - 8));
  TempDir dir;
  testing::WriteAll(dir / "v.avi", file);
  AviReader reader(dir / "v.avi");
  EXPECT_THAT(reader.layout().repairs,
              ElementsAre("index ignored: it lists fewer frames than the movi list holds"));
  EXPECT_EQ(reader.layout().dropped_frames, 2u);
  ASSERT_EQ(reader.frame_count(), 4);
  for (const int k : {1, 2, 3}) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, 1)) << k;
}

// A capture that dropped frame after frame holds a chunk header for each: the frames are
// counted and read, while only the chunks with bytes are kept one by one.
TEST(Salvage, ManyDroppedFramesAreKeptAsRunsOfTheFrameBefore) {
  constexpr std::size_t kDropped = 200000;
  AviRecipe r;
  r.index = AviRecipe::Index::kNone;
  r.frames = {PatternFrame(8, 4, 0), PatternFrame(8, 4, 1)};
  testing::MoviList movi;
  testing::PutCode(movi.bytes, "LIST");
  testing::PutU32(movi.bytes, 0);
  testing::PutCode(movi.bytes, "movi");
  movi.Add("00dc", testing::FrameData(r, r.frames[0]));
  for (std::size_t k = 0; k < kDropped; ++k) movi.Add("00dc", {});
  movi.Add("00dc", testing::FrameData(r, r.frames[1]));
  movi.Add("00dc", {});
  SetU32At(movi.bytes, 4, static_cast<std::uint32_t>(movi.bytes.size() - 8));
  Bytes file = testing::FileHead(r);
  testing::Append(file, movi.bytes);
  SetU32At(file, 4, static_cast<std::uint32_t>(file.size() - 8));
  TempDir dir;
  testing::WriteAll(dir / "v.avi", file);
  AviReader reader(dir / "v.avi");
  EXPECT_EQ(reader.layout().dropped_frames, kDropped + 1);
  EXPECT_EQ(reader.layout().frames.chunks().size(), 2u);
  const int last = static_cast<int>(kDropped) + 2;
  ASSERT_EQ(reader.frame_count(), last + 1);
  for (const int k : {0, 1, last / 2, last - 2}) {
    EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, 0)) << k;
  }
  EXPECT_EQ(reader.ReadFrame(last - 1), PatternFrame(8, 4, 1));
  EXPECT_EQ(reader.ReadFrame(last), PatternFrame(8, 4, 1));
}

TEST(Salvage, AnUndamagedFileNeedsNoRepair) {
  TempDir dir;
  testing::WriteAll(dir / "v.avi", Capture());
  AviReader reader(dir / "v.avi");
  EXPECT_TRUE(reader.layout().repairs.empty());
  EXPECT_EQ(reader.frame_count(), 3);
}

}  // namespace
}  // namespace aviedit
