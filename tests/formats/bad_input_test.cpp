/*
 * Damages well-formed videos and pictures in known places and checks that opening or reading them
 * throws the program's error with the right message. The cases are tables of a name, a function
 * that makes or spoils the bytes, and the expected start of the message. The other tests cut a
 * video at each possible length and give a header that claims more frames than exist, where the
 * reader may carry on with the frames that are really there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "formats/avi_reader.h"
#include "formats/bmp_picture.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using ::testing::AllOf;
using testing::AviRecipe;
using testing::Bytes;
using ::testing::HasSubstr;
using testing::PatternFrame;
using testing::SetU32At;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

Bytes GoodVideo() {
  AviRecipe r;
  r.width = 8;
  r.height = 4;
  for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(8, 4, k));
  return testing::BuildAvi(r);
}

// Gives the first match at any byte position, not just at chunk starts. When the code is absent it
// returns the size of the data, which is no valid place to write, so callers must ask for codes
// the video holds.
std::size_t Find(const Bytes& b, const std::string& code) {
  for (std::size_t i = 0; i + 4 <= b.size(); ++i) {
    if (std::equal(code.begin(), code.end(), b.begin() + static_cast<long>(i))) return i;
  }
  return b.size();
}

// The good video with the 32-bit field `at` bytes into its info header set to `v`.
Bytes WithInfoField(std::size_t at, std::uint32_t v) {
  Bytes b = GoodVideo();
  // The 8 skips the chunk's code and size. Behind them the width stands at 4 and the height at 8,
  // so setting field 8 to 0 makes a video of height 0.
  SetU32At(b, Find(b, "strf") + 8 + at, v);
  return b;
}

// Opens the video and reads every frame it lists, as the commands do.
void OpenAndReadAll(const std::string& path) {
  AviReader reader(path);
  // An unsupported format is refused here, before a frame is read.
  reader.RequireTrueColour();
  for (int k = 0; k < reader.frame_count(); ++k) (void)reader.ReadFrame(k);
}

struct BadVideo {
  const char* name;
  // Called only when its case runs, so each case starts from freshly built bytes.
  std::function<Bytes()> make;
  const char* message;  // the start of the message it must give
};

TEST(BadInput, DamagedVideosGiveTheirMessage) {
  // The sizes probe the limits: a width of 16385 is refused for itself, while 0x80000000 is the
  // most negative 32-bit height, whose positive counterpart does not fit the same type.
  const BadVideo cases[] = {
      {"not RIFF",
       [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}; },
       "Nem Avi file!"},
      {"empty file", [] { return Bytes{}; }, "Nem Avi file!"},
      {"RIFX",
       [] {
         Bytes b = GoodVideo();
         b[3] = 'X';
         return b;
       },
       "Nem Avi file!"},
      {"WAVE",
       [] {
         Bytes b = GoodVideo();
         // Bytes 8 to 11 hold the form type, so this is a valid RIFF file of another kind.
         std::copy_n("WAVE", 4, b.begin() + 8);
         return b;
       },
       "Nem Avi file!"},
      {"chunk past the end",
       [] {
         Bytes b = GoodVideo();
         SetU32At(b, Find(b, "avih") + 4, 100000);
         return b;
       },
       "Damaged AVI file"},
      {"list size that does not move on",
       [] {
         Bytes b = GoodVideo();
         // A list's size stands just before its type code. A size of 2 cannot even cover the four
         // bytes of that code.
         SetU32At(b, Find(b, "strl") - 4, 2);
         return b;
       },
       "Damaged AVI file"},
      {"frame chunk shorter than its rows",
       [] {
         AviRecipe r;
         r.width = 8;
         r.height = 4;
         r.frames.push_back(PatternFrame(8, 3));  // a frame of three rows in a four-row video
         // The file is built with three rows, then its info header is raised to four. Reading
         // needs 4 x 24 = 96 bytes, but the chunk holds 72.
         r.height = 3;
         Bytes b = testing::BuildAvi(r);
         SetU32At(b, Find(b, "strf") + 8 + 8, 4);
         return b;
       },
       "Hibas scanline!"},
      {"height 0", [] { return WithInfoField(8, 0); }, "Unsupported picture size"},
      {"too large", [] { return WithInfoField(4, 16385); }, "Unsupported picture size"},
      {"picture larger than the file",
       [] {
         // 16000 by 16000 passes the size limit, so the refusal must come from comparing with the
         // file: one frame would need 48000 x 16000 = 768000000 bytes.
         Bytes b = WithInfoField(4, 16000);
         SetU32At(b, Find(b, "strf") + 8 + 8, 16000);
         return b;
       },
       "Damaged AVI file (its frames are too short"},
      {"most negative height", [] { return WithInfoField(8, 0x80000000); },
       "Unsupported picture size"},
      {"32-bit",
       [] {
         AviRecipe r;
         r.bit_count = 32;
         r.frames.push_back(PatternFrame(8, 4));
         return testing::BuildAvi(r);
       },
       "Only uncompressed 24-bit videos"},
      {"compressed",
       [] {
         AviRecipe r;
         r.compression = 0x44495658;  // XVID
         r.frames.push_back(PatternFrame(8, 4));
         return testing::BuildAvi(r);
       },
       "Only uncompressed 24-bit videos"},
      {"no movi list",
       [] {
         Bytes b = GoodVideo();
         // Renames the list's type, leaving its size and chunks in place, so the reader meets an
         // unknown list instead of a broken one.
         std::copy_n("movX", 4, b.begin() + static_cast<long>(Find(b, "movi")));
         return b;
       },
       "Damaged AVI file"},
  };
  TempDir dir;
  for (const BadVideo& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteAll(dir / "bad.avi", c.make());
    // Messages may go on with details behind the expected text, hence the comparison of the start
    // alone.
    EXPECT_THAT([&] { OpenAndReadAll(dir / "bad.avi"); },
                ThrowsMessage<Error>(StartsWith(c.message)));
  }
}

TEST(BadInput, AFileCutAnywhereIsRefusedOrReadToItsLastWholeFrame) {
  const Bytes good = GoodVideo();
  TempDir dir;
  // Tries each proper prefix, from the empty file to one that lacks just the last byte.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    testing::WriteAll(dir / "cut.avi", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
    try {
      AviReader reader(dir / "cut.avi");
      // A file cut behind its movi list still holds every frame; one cut inside it holds
      // those before the cut, and says that it was repaired.
      ASSERT_LE(reader.frame_count(), 3) << "cut at " << cut;
      // Missing frames must not pass silently: a shorter count has to come with a repair note.
      if (reader.frame_count() < 3) {
        EXPECT_FALSE(reader.layout().repairs.empty()) << cut;
      }
      for (int k = 0; k < reader.frame_count(); ++k) {
        EXPECT_EQ(reader.ReadFrame(k), PatternFrame(8, 4, k)) << "cut at " << cut;
      }
    } catch (const Error& e) {
      // An empty file or a cut in the first bytes may give the first message; otherwise the text
      // must begin with the second, which is what rfind from position 0 tests. An exception of
      // another type is not caught here and fails the test.
      const std::string m = e.what();
      EXPECT_TRUE(m == "Nem Avi file!" || m.rfind("Damaged AVI file", 0) == 0) << cut << ": " << m;
    }
  }
}

TEST(BadInput, AnIndexShorterThanTheHeaderLimitsTheFrames) {
  AviRecipe r;
  for (int k = 0; k < 3; ++k) r.frames.push_back(PatternFrame(8, 4, k));
  r.declared_frames = 10;
  TempDir dir;
  testing::WriteAll(dir / "v.avi", testing::BuildAvi(r));
  AviReader reader(dir / "v.avi");
  EXPECT_EQ(reader.frame_count(), 3);
  // The header record keeps the 10 it claims, while the usable count is 3. Frame numbers are
  // checked against the usable count, so 3 is refused although the header would allow it.
  EXPECT_EQ(reader.main_header().dwTotalFrames, 10u);
  EXPECT_THROW((void)reader.ReadFrame(3), Error);
  EXPECT_THROW((void)reader.ReadFrame(-1), Error);
}

TEST(BadInput, PicturesThatAreNotUncompressed24BitAreRefusedByName) {
  TempDir dir;
  // A 4 by 4 picture has 54 bytes of headers and 48 of rows, 102 in all. The cases change single
  // low bytes of little-endian fields: 10 for the row offset, 18 for the width, 28 for the bit
  // count and 30 for the compression. Cutting to 60 keeps the headers and 6 bytes of pixels;
  // cutting to 20 breaks the headers themselves.
  Bytes b = testing::BmpBytes(PatternFrame(4, 4));
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"8-bit", [](Bytes& x) { x[28] = 8; }, "Only uncompressed 24-bit pictures"},
      {"32-bit", [](Bytes& x) { x[28] = 32; }, "Only uncompressed 24-bit pictures"},
      {"compressed", [](Bytes& x) { x[30] = 1; }, "Only uncompressed 24-bit pictures"},
      {"not BM", [](Bytes& x) { x[0] = 'X'; }, "Not a BMP picture"},
      {"cut", [](Bytes& x) { x.resize(60); },
       "Damaged BMP picture (its pixel rows run past the end of the file)"},
      // Pixel rows said to start at 50, 14 or 0, inside the 54 bytes of headers.
      {"rows in the info header", [](Bytes& x) { x[10] = 50; },
       "Damaged BMP picture (its pixel rows would start inside its headers)"},
      {"rows at the info header", [](Bytes& x) { x[10] = 14; },
       "Damaged BMP picture (its pixel rows would start inside its headers)"},
      {"rows at the signature", [](Bytes& x) { x[10] = 0; },
       "Damaged BMP picture (its pixel rows would start inside its headers)"},
      {"rows inside a 124-byte info header",
       [](Bytes& x) {
         x = testing::BmpBytes(PatternFrame(4, 4), 124);
         // With a 124-byte info header the rows may start at 14 + 124 = 138 at the earliest, so
         // 54, right for a 40-byte header, now lies inside it.
         x[10] = 54;
       },
       "Damaged BMP picture (its pixel rows would start inside its headers)"},
      {"header only", [](Bytes& x) { x.resize(20); }, "Not a BMP picture"},
      {"width 0", [](Bytes& x) { x[18] = 0; }, "Unsupported picture size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = b;
    c.spoil(bad);
    testing::WriteAll(dir / "bad.bmp", bad);
    // Besides its start, the message must name the file.
    EXPECT_THAT([&] { (void)ReadBmpPicture(dir / "bad.bmp"); },
                ThrowsMessage<Error>(AllOf(StartsWith(c.message), HasSubstr("bad.bmp"))));
  }
}

}  // namespace
}  // namespace aviedit
