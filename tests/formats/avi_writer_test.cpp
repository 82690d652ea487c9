/*
 * Writes videos and checks the result both as raw bytes at fixed offsets and through the reader.
 * The byte tests rest on one layout: headers up to 4620, then the frame chunks, then idx1 with 16
 * bytes a frame. A writer has to be finished before its file appears under the final name, so the
 * tests finish it, directly or through a fixture, before they open the result. The last test
 * copies frames from one file to another and compares them with the rows read bottom-up.
 */
#include <gtest/gtest.h>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::PatternFrame;
using testing::ReadAll;
using testing::TempDir;

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) { return LoadU32(b, at); }
// Does no bounds check: the caller must know that four bytes follow the position.
std::string CodeAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

TEST(AviWriter, EmptyVideoIsTheHeaderRegionAndAnEmptyIndex) {
  TempDir dir;
  testing::WritePatternVideo(dir / "empty.avi", 320, 240, 0);
  const auto b = ReadAll(dir / "empty.avi");
  // The 4620 bytes of headers plus the 8-byte head of an idx1 chunk without entries. The RIFF size
  // leaves out its own first 8 bytes, hence 4620, and the movi list size of 4 covers just its type
  // code.
  ASSERT_EQ(b.size(), 4628u);
  EXPECT_EQ(U32At(b, 4), 4620u);
  EXPECT_EQ(U32At(b, 4612), 4u);
  EXPECT_EQ(CodeAt(b, 4620), "idx1");
  EXPECT_EQ(U32At(b, 4624), 0u);
}

TEST(AviWriter, HeaderRegionOfTwentyFiveFramesIsByteExact) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 320, 240, 25);
  const auto b = ReadAll(dir / "v.avi");
  // A row of 320 pixels takes 960 bytes, a multiple of 4, so there is no padding and a frame is
  // exactly 230400 bytes.
  const std::uint32_t s = 320 * 240 * 3;

  struct Field {
    std::size_t at;
    std::uint32_t value;
  };
  // Each frame adds its data and 24 bytes to the RIFF size: 8 for the chunk head and 16 for the
  // index entry. The list sizes must agree on where the headers end: 20 + 4588, 96 + 4512 and 220
  // + 4388 all give 4608, where the movi list starts. Values such as 320 | (240u << 16) cover two
  // 16-bit fields with one comparison.
  const Field fields[] = {
      {0, FourccValue("RIFF")},
      {4, 4620 + 25 * (s + 24)},
      {8, FourccValue("AVI ")},
      {12, FourccValue("LIST")},
      {16, 4588},
      {20, FourccValue("hdrl")},
      {24, FourccValue("avih")},
      {28, 56},
      {32, 40000},
      {36, 0},
      {40, 0},
      {44, 16},
      {48, 25},
      {52, 0},
      {56, 1},
      {60, 0},
      {64, 320},
      {68, 240},
      {72, 0},
      {84, 0},
      {88, FourccValue("LIST")},
      {92, 4512},
      {96, FourccValue("strl")},
      {100, FourccValue("strh")},
      {104, 56},
      {108, FourccValue("vids")},
      {112, FourccValue("DIB ")},
      {116, 0},
      {120, 0},
      {124, 0},
      {128, 1},
      {132, 25},
      {136, 0},
      {140, 25},
      {144, 0},
      {148, 0xFFFFFFFF},
      {152, 0},
      {156, 0},
      {160, 320 | (240u << 16)},
      {164, FourccValue("strf")},
      {168, 40},
      {172, 40},
      {176, 320},
      {180, 240},
      {184, 1 | (24u << 16)},
      {188, 0},
      {212, FourccValue("JUNK")},
      {216, 4388},
      {4608, FourccValue("LIST")},
      {4612, 25 * (s + 8) + 4},
      {4616, FourccValue("movi")},
      {4620, FourccValue("00dc")},
      {4624, s},
  };
  for (const Field& f : fields) EXPECT_EQ(U32At(b, f.at), f.value) << "at byte " << f.at;

  // Two texts stand at the start of the JUNK data, each behind a length byte and closed by a zero.
  // This one has 39 characters, at 221 to 259.
  EXPECT_EQ(b[220], 39);
  EXPECT_EQ(std::string(b.begin() + 221, b.begin() + 260),
            "The video has made by Varnoquelidexor  ");
  EXPECT_EQ(b[260], 0);
  // The second text may vary, so the test takes its length from the file and checks that spaces
  // fill the rest of its 39-byte field, 262 to 300. A length of 39 leaves nothing to fill.
  const int n = b[261];
  EXPECT_GT(n, 0);
  for (int i = 262 + n; i <= 300; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0x20) << i;
  EXPECT_EQ(b[301], 0);
  // ASSERT stops at the first wrong byte instead of reporting thousands of them.
  for (std::size_t i = 302; i <= 4607; ++i) ASSERT_EQ(b[i], 0) << "at byte " << i;

  const std::size_t idx = 4620 + 25 * (s + 8);
  EXPECT_EQ(CodeAt(b, idx), "idx1");
  EXPECT_EQ(U32At(b, idx + 4), 25u * 16);
  for (std::uint32_t k = 0; k < 25; ++k) {
    const std::size_t e = idx + 8 + 16 * k;
    EXPECT_EQ(CodeAt(b, e), "00dc");
    EXPECT_EQ(U32At(b, e + 4), 16u);
    // Offsets count from the movi code at 4616, not from the file start, so the first chunk, at
    // 4620, has offset 4.
    EXPECT_EQ(U32At(b, e + 8), 4 + k * (s + 8));
    EXPECT_EQ(U32At(b, e + 12), s);
  }
  EXPECT_EQ(b.size(), 4620 + 25 * (s + 24) + 8);

  // Frame 1's pixel data: its bottom row first, blue, green, red.
  const FrameBuffer frame1 = PatternFrame(320, 240, 1);
  // Skips the whole first chunk and then the 8-byte head of the second: 4620 + 230408 + 8 =
  // 235036.
  const std::size_t data1 = 4620 + (s + 8) + 8;
  EXPECT_TRUE(
      std::equal(frame1.row(239), frame1.row(239) + 960, b.begin() + static_cast<long>(data1)));
}

TEST(AviWriter, PositionsFollowFromTheLayout) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 320, 240, 25);
  AviReader reader(dir / "v.avi");
  const std::int64_t s = 320 * 240 * 3;
  // The movi range starts at the first chunk, behind the list's type code, and ends where idx1
  // begins. Frame positions point at pixel data, 8 bytes behind the chunk's start.
  EXPECT_EQ(reader.movi().MoviStart, 4620);
  EXPECT_EQ(reader.movi().MoviEnd, 4620 + 25 * (s + 8));
  for (int n : {0, 1, 24}) EXPECT_EQ(reader.FramePosition(n), 4628 + n * (s + 8));
}

TEST(AviWriter, WritingThenReadingGivesBackTheFramesAtAnyWidth) {
  TempDir dir;
  // The widths cover rows without padding and with one or two bytes of it: 322 pixels take 966
  // bytes stored as 968, 1 pixel takes 3 stored as 4, and 33 take 99 stored as 100.
  for (const auto& [w, h] : {std::pair{320, 240}, {322, 5}, {10, 3}, {1, 1}, {33, 17}}) {
    const std::string path = dir / ("v" + std::to_string(w) + ".avi");
    testing::WritePatternVideo(path, w, h, 3);
    AviReader reader(path);
    ASSERT_EQ(reader.frame_count(), 3);
    EXPECT_EQ(reader.width(), w);
    EXPECT_EQ(reader.height(), h);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(w, h, k)) << w;
    // Padded rows: every chunk holds stride x height bytes.
    EXPECT_EQ(reader.layout().frames[0].size, PaddedRowBytes(w) * static_cast<std::size_t>(h));
  }
}

TEST(AviWriter, PaddingBytesAreZero) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 322, 2, 1);
  const auto b = ReadAll(dir / "v.avi");
  // Rows of 966 bytes padded to 968.
  EXPECT_EQ(b[4628 + 966], 0);
  EXPECT_EQ(b[4628 + 967], 0);
  EXPECT_EQ(b[4628 + 968 + 966], 0);
}

TEST(AviWriter, NothingAppearsUntilFinished) {
  TempDir dir;
  const std::string path = dir / "v.avi";
  testing::WriteAll(path, {1, 2, 3});
  {
    AviWriter writer(path, testing::VideoHeader(8, 8), 2);
    writer.WriteFrame(PatternFrame(8, 8));
  }  // abandoned: the old file stays and no temporary is left
  EXPECT_EQ(ReadAll(path), (std::vector<std::uint8_t>{1, 2, 3}));
  // Counts the directory's entries: the old file must be the sole one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Copying stored frames gives the bytes that reading them bottom-up and writing them gives,
// whether the copy goes straight from file to file (bottom-up rows without padding) or not
// (top-down rows; padded rows, whose padding the input may hold as anything).
TEST(AviWriter, CopiedFramesAreTheStoredRowsWhicheverWayTheyGo) {
  TempDir dir;
  for (const auto& [width, height] : {std::pair{8, 4}, {8, -4}, {10, 4}}) {
    SCOPED_TRACE("width " + std::to_string(width) + ", height " + std::to_string(height));
    testing::AviRecipe r;
    r.width = width;
    r.height = height;
    for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(width, 4, k));
    auto bytes = testing::BuildAvi(r);
    if (width == 10) {
      // Rows of 30 bytes padded to 32: the input's padding holds 0xEE.
      testing::WriteAll(dir / "in.avi", bytes);
      // This reader serves to locate the frame data. It lives inside the if block, so it is gone
      // before the same file is rewritten with the changed padding.
      const AviReader plain(dir / "in.avi");
      for (const FrameChunk& chunk : plain.layout().frames.chunks()) {
        for (std::size_t row = 0; row < 4; ++row) {
          const auto at = static_cast<std::size_t>(chunk.data_position) + row * 32 + 30;
          bytes[at] = bytes[at + 1] = 0xEE;
        }
      }
    }
    testing::WriteAll(dir / "in.avi", bytes);
    AviReader input(dir / "in.avi");
    // Only the 8 by 4 input is stored as a writer would store it: 24-byte rows need no padding and
    // the height is positive.
    EXPECT_EQ(input.HoldsStoredRows(0), width == 8 && height > 0);
    std::vector<std::uint8_t> scratch(StoredFrameBytes(width, 4));
    {
      // The scope ends the writer before the copy is opened; the scratch buffer holds one frame
      // and is reused for all three.
      AviWriter copy(dir / "copy.avi", input.header(), 3);
      for (int k = 0; k < 3; ++k) copy.CopyStoredFrame(input, k, scratch);
      copy.Finish();
    }
    AviReader copied(dir / "copy.avi");
    for (int k = 0; k < 3; ++k) {
      std::vector<std::uint8_t> want(scratch.size()), got(scratch.size());
      input.ReadFrameBottomUp(k, want);
      copied.ReadFrameBottomUp(k, got);
      EXPECT_EQ(got, want) << "frame " << k;
      // What the copy stores is what a writer stores: padding bytes zero.
      std::vector<std::uint8_t> stored(scratch.size());
      // Reads the raw bytes of the chunk, past the reader's row handling, so the padding is
      // compared as well.
      copied.file().ReadAt(copied.FramePosition(k), stored);
      EXPECT_EQ(stored, want) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace aviedit
