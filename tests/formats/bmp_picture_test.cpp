/*
 * Reads BMP pictures in the variants a writer may choose and checks that the pixels come out the
 * same from each. The header handed back is brought to one form, with a 40-byte info header, a
 * positive height and rows at byte 54, whatever the file held. That form is also what gets
 * written, so the last test reads one variant and expects the plain layout back byte for byte.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bmp_picture.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::PatternFrame;
using testing::TempDir;

TEST(BmpPicture, ReadsWhatCommonWritersStore) {
  TempDir dir;
  // Rows of 12, 30, 966 and 3 bytes, of which the last three need 2, 2 and 1 bytes of padding.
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

// Pixel rows said to start before the end of the headers are refused by that name, even at
// byte 10, inside the file header (where the offset itself is stored); rows right behind the
// headers are read.
TEST(BmpPicture, RowsThatWouldStartInsideTheHeadersAreRefusedAsSuch) {
  TempDir dir;
  const FrameBuffer picture = PatternFrame(4, 3);
  struct Case {
    int info;
    std::uint8_t offset;
    bool read;
  };
  // The boundary is 14 + 40 = 54 for the short header and 14 + 124 = 138 for the long one; 53 and
  // 137 are one byte too early.
  for (const Case c : {Case{40, 10, false}, Case{40, 53, false}, Case{40, 54, true},
                       Case{124, 10, false}, Case{124, 137, false}, Case{124, 138, true}}) {
    SCOPED_TRACE(std::to_string(c.info) + "-byte header, rows at " + std::to_string(c.offset));
    std::vector<std::uint8_t> bytes = testing::BmpBytes(picture, c.info);
    // The offset is a little-endian 32-bit field. The values here stay below 256, so its low byte
    // is enough.
    bytes[10] = c.offset;
    testing::WriteAll(dir / "p.bmp", bytes);
    if (c.read) {
      EXPECT_EQ(ReadBmpPicture(dir / "p.bmp").pixels, picture);
    } else {
      EXPECT_THAT([&] { static_cast<void>(ReadBmpPicture(dir / "p.bmp")); },
                  ::testing::ThrowsMessage<Error>(::testing::StrEq(
                      "Damaged BMP picture (its pixel rows would start inside its headers): " +
                      dir / "p.bmp")));
    }
  }
}

TEST(BmpPicture, WritesTheFiftyFourByteBottomUpLayout) {
  TempDir dir;
  const FrameBuffer picture = PatternFrame(10, 3);
  // The input differs from the expected output in both header size and row order, so copying it
  // unchanged would fail.
  testing::WriteAll(dir / "in.bmp", testing::BmpBytes(picture, 124, true));
  const BmpPicture read = ReadBmpPicture(dir / "in.bmp");
  {
    OutputFile out(dir / "out.bmp");
    WriteBmpPicture(out.file(), read.header, read.pixels);
    // Commit has to come before the scope ends and the file is read back under its own name.
    out.Commit();
  }
  EXPECT_EQ(testing::ReadAll(dir / "out.bmp"), testing::BmpBytes(picture, 40, false));
}

}  // namespace
}  // namespace aviedit
