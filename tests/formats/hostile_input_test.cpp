// Crafted files: each is refused with its message, and cheaply (the cost bounds are measured
// by hand with /usr/bin/time, not here).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using testing::Bytes;
using ::testing::ElementsAre;
using testing::PatternFrame;
using testing::SetU32At;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

AviRecipe ThreeFrames() {
  AviRecipe r;
  for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(8, 4, k));
  return r;
}

std::size_t Find(const Bytes& b, const std::string& code, std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= b.size(); ++i) {
    if (std::equal(code.begin(), code.end(), b.begin() + static_cast<long>(i))) return i;
  }
  return b.size();
}

// Where idx1 entry `entry` of a built video stands, and the base its offsets count from.
std::size_t EntryAt(const Bytes& b, std::size_t entry) { return Find(b, "idx1") + 8 + 16 * entry; }
std::size_t IndexBase(const Bytes& b) { return Find(b, "movi"); }

// The video with its idx1 entry 1 pointing at `position` of the file, its offsets counted
// from `base`.
Bytes SecondEntryAt(Bytes b, std::size_t position, std::size_t base) {
  SetU32At(b, EntryAt(b, 1) + 8, static_cast<std::uint32_t>(position - base));
  return b;
}

// A video whose one frame stands inside `depth` nested "LIST rec " groups.
Bytes NestedGroups(int depth) {
  AviRecipe r = ThreeFrames();
  r.frames.resize(1);
  r.index = AviRecipe::Index::kNone;
  Bytes inner = testing::Chunk("00dc", testing::FrameData(r, r.frames[0]));
  for (int d = 0; d < depth; ++d) inner = testing::List("rec ", {inner});
  Bytes file = testing::FileHead(r);
  testing::Append(file, testing::List("movi", {inner}));
  SetU32At(file, 4, static_cast<std::uint32_t>(file.size() - 8));
  return file;
}

struct Hostile {
  const char* name;
  std::function<Bytes()> make;
  const char* message;  // a refusal, or for a damaged index its repair
};

// An index that would put a frame where no frame can be is not used: the movi list is walked
// instead, and the repair names what was wrong with the index.
TEST(HostileInput, AnIndexThatPointsWhereNoFrameCanBeIsIgnored) {
  const Hostile cases[] = {
      {"an index entry at a frame code inside idx1 itself",
       [] {
         const Bytes b = testing::BuildAvi(ThreeFrames());
         return SecondEntryAt(b, EntryAt(b, 0), IndexBase(b));
       },
       "index ignored: frame 1 lies outside the movi lists"},
      {"an index entry at a frame code inside a JUNK chunk in front of movi",
       [] {
         AviRecipe r = ThreeFrames();
         r.info_list = true;  // a JUNK chunk of 13 bytes in front of movi
         r.index = AviRecipe::Index::kFromFileStart;
         Bytes b = testing::BuildAvi(r);
         const std::size_t junk = Find(b, "JUNK");
         std::copy_n("00dc", 4, b.begin() + static_cast<long>(junk + 8));
         return SecondEntryAt(b, junk + 8, 0);
       },
       "index ignored: frame 1 lies outside the movi lists"},
      {"index entries that repeat one frame",
       [] {
         const Bytes b = testing::BuildAvi(ThreeFrames());
         return SecondEntryAt(b, IndexBase(b) + 4, IndexBase(b));  // entry 1 at frame 0
       },
       "index ignored: frame 1 overlaps or repeats a frame before it"},
      {"index entry that is not a chunk",
       [] {
         Bytes b = testing::BuildAvi(ThreeFrames());
         SetU32At(b, EntryAt(b, 2), 0);
         return b;
       },
       "index ignored: index entry 2 is not a chunk"},
  };
  TempDir dir;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteAll(dir / "bad.avi", c.make());
    AviReader reader(dir / "bad.avi");
    EXPECT_THAT(reader.layout().repairs, ElementsAre(c.message));
    ASSERT_EQ(reader.frame_count(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, k));
  }
}

TEST(HostileInput, GroupsNestedBeyondTheLimitAreRefused) {
  TempDir dir;
  testing::WriteAll(dir / "deep.avi", NestedGroups(9));
  EXPECT_THAT([&] { AviReader reader(dir / "deep.avi"); },
              ThrowsMessage<Error>(
                  StartsWith("Damaged AVI file (\"LIST rec \" groups nested deeper than 8")));
  testing::WriteAll(dir / "v.avi", NestedGroups(8));
  AviReader reader(dir / "v.avi");
  ASSERT_EQ(reader.frame_count(), 1);
  EXPECT_EQ(reader.ReadFrame(0), PatternFrame(8, 4, 0));
}

}  // namespace
}  // namespace aviedit
