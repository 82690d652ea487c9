/*
 * Builds small AVI files from recipes, opens them with the reader and compares size, row order and
 * pixels with the frames that went in. A table of layouts drives the main test: a function per row
 * alters one recipe of three frames, so a new file variant needs just another row. Further tests
 * cover the parsed header records, header comparison, writing a frame in place and reading rows
 * bottom-up. The tests that need a file put it in a temporary directory of their own.
 */
#include <gtest/gtest.h>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using testing::PatternFrame;
using testing::TempDir;

AviRecipe ThreeFrames(int width, int height) {
  AviRecipe r;
  r.width = width;
  r.height = height;
  // A negative height asks for a top-down file, but the pattern frames need a row count, so -5
  // still gives frames of 5 rows.
  const int h = height < 0 ? -height : height;
  for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(width, h, k));
  return r;
}

struct Layout {
  const char* name;
  // Runs after the frames are made, so it may change how they are stored but must leave the
  // pictures alone. The lambdas in the table capture nothing, which lets them convert to this
  // plain function pointer.
  void (*vary)(AviRecipe&);
};

// Every one of these opens with the same three frames, upright.
const Layout kLayouts[] = {
    {"plain", [](AviRecipe&) {}},
    {"top-down", [](AviRecipe& r) { r.height = -r.height; }},
    {"00db frames", [](AviRecipe& r) { r.frame_code = "00db"; }},
    {"rec groups", [](AviRecipe& r) { r.rec_groups = true; }},
    {"rec groups, no index",
     [](AviRecipe& r) {
       r.rec_groups = true;
       r.index = AviRecipe::Index::kNone;
     }},
    {"audio between frames", [](AviRecipe& r) { r.audio_stream = true; }},
    {"audio, no index",
     [](AviRecipe& r) {
       r.audio_stream = true;
       r.index = AviRecipe::Index::kNone;
     }},
    {"index from file start", [](AviRecipe& r) { r.index = AviRecipe::Index::kFromFileStart; }},
    {"no index", [](AviRecipe& r) { r.index = AviRecipe::Index::kNone; }},
    {"streamed sizes, no index",
     [](AviRecipe& r) {
       r.streamed_sizes = true;
       r.index = AviRecipe::Index::kNone;
       // With no index and a declared count of 0, the three frames expected below can be found
       // only by walking the chunks in movi.
       r.declared_frames = 0;
     }},
    {"junk in movi", [](AviRecipe& r) { r.junk_in_movi = true; }},
    {"INFO list and JUNK before movi", [](AviRecipe& r) { r.info_list = true; }},
    {"palette in strf", [](AviRecipe& r) { r.palette_entries = 3; }},
    {"tight rows", [](AviRecipe& r) { r.padded_rows = false; }},
    {"header claims more frames", [](AviRecipe& r) { r.declared_frames = 9; }},
};

TEST(AviReader, OpensWhatCommonWritersProduce) {
  TempDir dir;
  for (const Layout& layout : kLayouts) {
    // Width 8 gives rows of 24 bytes, which need no padding; 10 gives 30 bytes padded to 32, and
    // 322 gives 966 padded to 968.
    for (const int width : {8, 10, 322}) {
      AviRecipe r = ThreeFrames(width, 5);
      layout.vary(r);
      const std::string path = dir / "v.avi";
      testing::WriteAll(path, testing::BuildAvi(r));
      SCOPED_TRACE(std::string(layout.name) + ", width " + std::to_string(width));
      AviReader reader(path);
      EXPECT_EQ(reader.width(), width);
      EXPECT_EQ(reader.height(), 5);
      // The top-down layout has turned the recipe's height into -5, while the reader reports 5 and
      // keeps the direction apart.
      EXPECT_EQ(reader.top_down(), r.height < 0);
      ASSERT_EQ(reader.frame_count(), 3);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(reader.ReadFrame(k), PatternFrame(width, 5, k));
    }
  }
}

TEST(AviReader, FillsTheRecordsAndGivesTheFirstCode) {
  TempDir dir;
  AviRecipe r = ThreeFrames(8, 4);
  r.rate = 30000;
  r.scale = 1001;
  testing::WriteAll(dir / "v.avi", testing::BuildAvi(r));
  BinaryFile file(dir / "v.avi", BinaryFile::Mode::kRead);
  AviLayout layout;
  layout.header.bfType = 0x1234;
  std::string title;
  // The callback overwrites the title at each call, so the check below sees the last text it was
  // given.
  ReadAviHeaders(file, layout, [&](const std::string& t) { title = t; });
  const BitmapHeader& header = layout.header;
  const AviStreamHeader& stream = layout.stream;
  const AviMainHeader& main = layout.main;
  EXPECT_EQ(title, "RIFF");
  EXPECT_EQ(header.bfType, 0x1234);  // the file-header fields are kept
  EXPECT_EQ(header.biWidth, 8);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(stream.fccType, "vids");
  EXPECT_EQ(stream.dwRate, 30000u);
  EXPECT_EQ(stream.dwScale, 1001u);
  EXPECT_EQ(main.dwTotalFrames, 3u);
  EXPECT_EQ(main.cb, 56u);
}

TEST(AviReader, HeadersMatchComparesSizeAndDepthOnly) {
  BitmapHeader a = testing::VideoHeader(320, 240);
  BitmapHeader b = a;
  b.biCompression = 3;
  b.biSizeImage = 7;
  EXPECT_TRUE(HeadersMatch(a, b));
  b.biBitCount = 8;
  EXPECT_FALSE(HeadersMatch(a, b));
  // Starting again from the first header takes back the changed depth, so the width alone must
  // cause the mismatch.
  b = a;
  b.biWidth = 324;
  EXPECT_FALSE(HeadersMatch(a, b));
}

TEST(AviReader, WritesFramesBackInTheFilesOwnRowOrder) {
  TempDir dir;
  for (const int height : {5, -5}) {
    AviRecipe r = ThreeFrames(10, height);
    const std::string path = dir / "v.avi";
    const auto before = testing::BuildAvi(r);
    testing::WriteAll(path, before);
    {
      // The inner scope destroys the writing reader before the file is read back.
      AviReader reader(path, BinaryFile::Mode::kReadWrite);
      reader.WriteFrame(1, PatternFrame(10, 5, 7));
    }
    const auto after = testing::ReadAll(path);
    ASSERT_EQ(after.size(), before.size());
    AviReader reader(path);
    EXPECT_EQ(reader.ReadFrame(0), PatternFrame(10, 5, 0));
    EXPECT_EQ(reader.ReadFrame(1), PatternFrame(10, 5, 7));
    EXPECT_EQ(reader.ReadFrame(2), PatternFrame(10, 5, 2));
    // Counts differing bytes over the whole file. Rows of 30 bytes are padded to 32, so one frame
    // of five rows may change at most 160 bytes; anything more means that headers, index or
    // neighbouring frames were touched.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_LE(changed, PaddedRowBytes(10) * 5);
  }
}

TEST(AviReader, ReadsStoredRowsBottomUpForCopying) {
  TempDir dir;
  AviRecipe r = ThreeFrames(10, -5);
  testing::WriteAll(dir / "v.avi", testing::BuildAvi(r));
  AviReader reader(dir / "v.avi");
  std::vector<std::uint8_t> rows(PaddedRowBytes(10) * 5);
  reader.ReadFrameBottomUp(2, rows);
  // The same pictures under a positive height: their stored form is already bottom-up and padded,
  // which is what the top-down file must yield.
  AviRecipe upright = ThreeFrames(10, 5);
  EXPECT_EQ(rows, testing::FrameData(upright, upright.frames[2]));
}

}  // namespace
}  // namespace aviedit
