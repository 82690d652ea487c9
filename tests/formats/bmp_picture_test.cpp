#include <gtest/gtest.h>

#include "formats/bmp_picture.h"
#include "formats/output_file.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::PatternFrame;
using testing::TempDir;

TEST(BmpPicture, ReadsWhatCommonWritersStore) {
  TempDir dir;
  for (const int width : {4, 10, 322, 1}) {
    const FrameBuffer picture = PatternFrame(width, 3);
    for (const int info : {40, 108, 124}) {
      for (const bool top_down : {false, true}) {
        for (const int gap : {0, 6}) {
          testing::WriteAll(dir / "p.bmp", testing::BmpBytes(picture, info, top_down, gap));
          const BmpPicture read = ReadBmpPicture(dir / "p.bmp");
          EXPECT_EQ(read.pixels, picture) << width << " " << info << " " << top_down << " " << gap;
          EXPECT_EQ(read.header.biSize, 40u);
          EXPECT_EQ(read.header.biHeight, 3);
          EXPECT_EQ(read.header.bfOffBits, 54u);
          EXPECT_EQ(read.header.biXPelsPerMeter, 2835);
        }
      }
    }
  }
}

TEST(BmpPicture, WritesTheFiftyFourByteBottomUpLayout) {
  TempDir dir;
  const FrameBuffer picture = PatternFrame(10, 3);
  testing::WriteAll(dir / "in.bmp", testing::BmpBytes(picture, 124, true));
  const BmpPicture read = ReadBmpPicture(dir / "in.bmp");
  {
    OutputFile out(dir / "out.bmp");
    WriteBmpPicture(out.file(), read.header, read.pixels);
    out.Commit();
  }
  EXPECT_EQ(testing::ReadAll(dir / "out.bmp"), testing::BmpBytes(picture, 40, false));
}

}  // namespace
}  // namespace aviedit
