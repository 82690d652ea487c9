// The worked byte examples of every kernel, each stated as a table of small pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "formats/errors.h"
#include "kernels/kernels.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::FlatFrame;
using testing::GrayRow;
using testing::PatternFrame;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;
using testing::VideoHeader;

// Reads the top row only and expects gray: a pixel whose three bytes differ is reported as a
// failure, but the blue byte is still returned so that the caller's comparison runs too.
std::vector<int> Levels(const FrameBuffer& f) {
  std::vector<int> levels;
  for (int x = 0; x < f.width(); ++x) {
    EXPECT_EQ(f.pixel(x, 0)[0], f.pixel(x, 0)[1]);
    EXPECT_EQ(f.pixel(x, 0)[0], f.pixel(x, 0)[2]);
    levels.push_back(f.pixel(x, 0)[0]);
  }
  return levels;
}

BitmapHeader HeaderOf(const FrameBuffer& f) { return VideoHeader(f.width(), f.height()); }

// Widens the bytes to int, so that a failed comparison prints numbers and expected values can be
// written as plain lists.
std::vector<int> PixelAt(const FrameBuffer& f, int x, int y) {
  return {f.pixel(x, y)[0], f.pixel(x, y)[1], f.pixel(x, y)[2]};
}

// The index is the weight of the first picture out of the total: 0 gives the second picture
// exactly and an index equal to the total gives the first.
TEST(BlendFrames, IndexZeroCopiesTheSecondPictureWholeRowsIncluded) {
  // Seven pixels make rows whose length is not a multiple of 4: the last bytes count too.
  const FrameBuffer first = PatternFrame(7, 5, 1);
  const FrameBuffer second = PatternFrame(7, 5, 2);
  EXPECT_EQ(BlendFrames(first, second, HeaderOf(first), 125, 0), second);
  EXPECT_EQ(BlendFrames(first, second, HeaderOf(first), 125, 125), first);
}

TEST(BlendFrames, RoundsTheExactFractionHalvesToEven) {
  struct Case {
    int total, index, first, second, expected;
  };
  // Each byte is (first * index + second * (total - index)) / total. For 10 and 11 at 1 of 2 that
  // is 10.5, which goes to 10, while 11 and 12 give 11.5, which goes to 12. For 200 and 100 at 124
  // of 125 it is 24900 / 125 = 199.2, so 199.
  const Case cases[] = {
      {2, 1, 10, 11, 10},        {2, 1, 11, 12, 12},    {4, 1, 255, 0, 64},    {4, 1, 0, 255, 191},
      {125, 124, 200, 100, 199}, {125, 1, 0, 255, 253}, {2, 1, 255, 254, 254}, {2, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const FrameBuffer first = GrayRow({c.first});
    const FrameBuffer second = GrayRow({c.second});
    EXPECT_EQ(Levels(BlendFrames(first, second, HeaderOf(first), c.total, c.index)),
              std::vector<int>{c.expected})
        << "total " << c.total << " index " << c.index << " bytes " << c.first << ", " << c.second;
  }
}

TEST(BlendFrames, RefusesATotalOrIndexOutsideItsRange) {
  const FrameBuffer f = GrayRow({1, 2});
  const auto weights = ThrowsMessage<Error>(StartsWith("BlendFrames needs a total of at least 1"));
  EXPECT_THAT([&] { return BlendFrames(f, f, HeaderOf(f), 0, 0); }, weights);
  EXPECT_THAT([&] { return BlendFrames(f, f, HeaderOf(f), 4, 5); }, weights);
  EXPECT_THAT([&] { return BlendFrames(f, f, HeaderOf(f), 4, -1); }, weights);
  // The weights are valid here; only the second picture, three pixels wide against a header for
  // two, can cause the refusal, and so the message is a different one.
  EXPECT_THAT(
      [&] {
        return BlendFrames(f, GrayRow({1, 2, 3}), HeaderOf(f), 4, 1);
      },
      ThrowsMessage<Error>(StartsWith("BlendFrames: the header describes")));
}

TEST(HueFrame, AddsTheRampIncrementAndClamps) {
  struct Case {
    int total, step, amount;
    std::vector<int> in, expected;
  };
  // The increment is amount * step / (total + 1), rounded once and then added to each byte. So the
  // last step falls short of the full amount: 100 * 125 / 126 is about 99.2, which turns 100 into
  // 199 and not 200. At step 63 it is exactly 50, so 205 just reaches 255 and 206 is clamped.
  const Case cases[] = {
      {125, 1, 0, {0, 100, 255}, {0, 100, 255}},
      {125, 1, 100, {0, 254, 255}, {1, 255, 255}},
      {125, 63, 100, {0, 205, 206}, {50, 255, 255}},
      {125, 125, 100, {250, 100, 156, 157}, {255, 199, 255, 255}},
      // 1 / 126 * 63 is exactly one half: the even neighbour 0.
      {125, 63, 1, {0, 7, 255}, {0, 7, 255}},
      // A negative amount lowers the bytes; sums below 0 give 0.
      {125, 125, -100, {0, 98, 99, 200}, {0, 0, 0, 101}},
      {1, 1, -1000000, {255}, {0}},
      {1, 1, 1000000, {0}, {255}},
  };
  for (const Case& c : cases) {
    const FrameBuffer in = GrayRow(c.in);
    EXPECT_EQ(Levels(HueFrame(in, HeaderOf(in), c.total, c.step, c.amount)), c.expected)
        << "total " << c.total << " step " << c.step << " amount " << c.amount;
  }
}

TEST(HueFrame, RefusesATotalBelowOne) {
  const FrameBuffer f = GrayRow({1});
  EXPECT_THAT([&] { return HueFrame(f, HeaderOf(f), 0, 1, 10); },
              ThrowsMessage<Error>(StartsWith("HueFrame needs a total of at least 1")));
}

// A pixel is white when a distance is at least the threshold, and a distance of 0 meets a
// threshold of 0. The rule holds for the bottom-right pixel too, although it has no neighbour to
// compare with.
TEST(EdgeFrame, ThresholdOfZeroOrLessMakesEveryPixelWhite) {
  const FrameBuffer f = FlatFrame(5, 3, 9, 9, 9);
  for (int threshold : {0, -1, -1000}) {
    EXPECT_EQ(EdgeFrame(f, HeaderOf(f), threshold), FlatFrame(5, 3, 255, 255, 255));
  }
}

// The colour is not black on purpose: if pixels on the right and bottom edges were compared with
// zeros outside the picture, they would turn white here.
TEST(EdgeFrame, FlatPictureIsBlackEdgesIncluded) {
  const FrameBuffer f = FlatFrame(5, 3, 200, 10, 70);
  EXPECT_EQ(EdgeFrame(f, HeaderOf(f), 1), FlatFrame(5, 3, 0, 0, 0));
}

TEST(EdgeFrame, ComparesTheDistanceToTheLowerAndRightNeighbour) {
  // Pixel (0, 0) is (10, 10, 10); below it (13, 14, 10) at distance 5; to its right `right`.
  struct Case {
    int threshold;
    std::vector<int> right;
    bool white;
  };
  // The lower distance is sqrt(3^2 + 4^2 + 0^2) = 5 and equality counts as an edge. In the last
  // case the distances are 5 and 6, and neither reaches 7; they are judged one at a time, since
  // combining them, sqrt(25 + 36) or about 7.8, would give white.
  const Case cases[] = {
      {5, {10, 10, 10}, true},
      {6, {10, 10, 10}, false},
      {6, {16, 10, 10}, true},  // the right neighbour differs by exactly 6
      {7, {16, 10, 10}, false},
  };
  for (const Case& c : cases) {
    FrameBuffer f = FlatFrame(2, 2, 10, 10, 10);
    f.pixel(0, 1)[0] = 13;
    f.pixel(0, 1)[1] = 14;
    for (std::size_t i = 0; i < 3; ++i) f.pixel(1, 0)[i] = static_cast<std::uint8_t>(c.right[i]);
    const FrameBuffer edges = EdgeFrame(f, HeaderOf(f), c.threshold);
    const int v = c.white ? 255 : 0;
    EXPECT_EQ(PixelAt(edges, 0, 0), (std::vector<int>{v, v, v})) << "threshold " << c.threshold;
    // The bottom-right pixel has no neighbour inside the picture: black.
    EXPECT_EQ(PixelAt(edges, 1, 1), (std::vector<int>{0, 0, 0}));
  }
}

TEST(EdgeFrame, LargestDistanceIsAnEdgeUpTo441) {
  // Black and white alternate: every neighbour lies at sqrt(3 * 255^2), about 441.67.
  FrameBuffer f(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) f.pixel(x, y)[c] = (x + y) % 2 ? 255 : 0;
    }
  }
  // Squared, the distance is 195075, which lies between 441^2 = 194481 and 442^2 = 195364, so 441
  // is the last whole threshold that still finds an edge.
  const FrameBuffer at441 = EdgeFrame(f, HeaderOf(f), 441);
  const FrameBuffer at442 = EdgeFrame(f, HeaderOf(f), 442);
  EXPECT_EQ(at442, FlatFrame(4, 3, 0, 0, 0));
  // The square of this threshold does not fit in 32 bits; a wrapped square could fall below the
  // distance and turn pixels white.
  EXPECT_EQ(EdgeFrame(f, HeaderOf(f), 2147483647), FlatFrame(4, 3, 0, 0, 0));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Pixels in the last column still have a lower neighbour and those in the last row a right
      // one; only the corner (3, 2) has neither and stays black.
      const int v = (x == 3 && y == 2) ? 0 : 255;
      EXPECT_EQ(PixelAt(at441, x, y), (std::vector<int>{v, v, v})) << x << ", " << y;
    }
  }
}

TEST(GrayFrame, RoundedMeanLiftedAndClamped) {
  struct Case {
    int lift;
    std::vector<int> bgr;
    int expected;
  };
  // The mean is rounded before the lift is added: 0, 0, 2 has mean 0.67, which becomes 1, and a
  // lift of 1 makes it 2. A sum of three bytes divided by 3 never lands on a half. The largest
  // lift plus 255 exceeds a 32-bit int, so the clamp must not depend on a sum that has wrapped.
  const Case cases[] = {
      {0, {10, 20, 31}, 20},     {0, {0, 0, 2}, 1},     {0, {0, 0, 1}, 0},
      {0, {255, 255, 254}, 255}, {1, {0, 0, 2}, 2},     {1, {254, 254, 254}, 255},
      {1, {255, 255, 255}, 255}, {300, {0, 0, 0}, 255}, {2147483647, {255, 255, 255}, 255},
  };
  for (const Case& c : cases) {
    FrameBuffer f(1, 1);
    for (std::size_t i = 0; i < 3; ++i) f.pixel(0, 0)[i] = static_cast<std::uint8_t>(c.bgr[i]);
    EXPECT_EQ(PixelAt(GrayFrame(f, HeaderOf(f), c.lift), 0, 0),
              (std::vector<int>{c.expected, c.expected, c.expected}))
        << "lift " << c.lift << " pixel " << c.bgr[0] << ", " << c.bgr[1] << ", " << c.bgr[2];
  }
}

// With no turn the centre must not matter, even one far outside the picture.
TEST(RotateFrame, AngleZeroCopies) {
  const FrameBuffer f = PatternFrame(7, 5, 3);
  EXPECT_EQ(RotateFrame(f, HeaderOf(f), 3, 2, 0.0), f);
  EXPECT_EQ(RotateFrame(f, HeaderOf(f), -100, 1000, 0.0), f);
}

TEST(RotateFrame, QuarterAndHalfTurnsAboutTheCentre) {
  // 8 x 6, centre (4, 3). A half turn shows source (8 - x, 6 - y): the top row and the
  // leftmost column would need column 8 or row 6, which lie outside, and take pixel (0, 0).
  // A quarter turn shows source (cx + dy, cy - dx) = (y + 1, 7 - x).
  struct Case {
    double angle;
    int (*sx)(int x, int y);
    int (*sy)(int x, int y);
  };
  // The double values of pi and pi / 2 are not exact, so the sine or cosine that should be 0 is a
  // tiny number; rounding the position still gives the whole coordinates used here. In the quarter
  // turn, columns 0 and 1 need rows 7 and 6, which lie outside, and so show the corner pixel.
  const Case cases[] = {
      {std::numbers::pi, [](int x, int) { return 8 - x; }, [](int, int y) { return 6 - y; }},
      {std::numbers::pi / 2, [](int, int y) { return y + 1; }, [](int x, int) { return 7 - x; }},
  };
  const FrameBuffer f = PatternFrame(8, 6, 4);
  for (const Case& c : cases) {
    const FrameBuffer turned = RotateFrame(f, HeaderOf(f), 4, 3, c.angle);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int sx = c.sx(x, y);
        const int sy = c.sy(x, y);
        const bool inside = sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
        EXPECT_EQ(PixelAt(turned, x, y), inside ? PixelAt(f, sx, sy) : PixelAt(f, 0, 0))
            << "angle " << c.angle << " pixel " << x << ", " << y;
      }
    }
  }
  // The same turns again with coordinates written out, independent of the formulas in the table:
  // (8 - 1, 6 - 1) = (7, 5) for the half turn, and (3 + 1, 7 - 5) = (4, 2) for the quarter turn.
  const FrameBuffer half = RotateFrame(f, HeaderOf(f), 4, 3, std::numbers::pi);
  EXPECT_EQ(PixelAt(half, 1, 1), PixelAt(f, 7, 5));
  const FrameBuffer quarter = RotateFrame(f, HeaderOf(f), 4, 3, std::numbers::pi / 2);
  EXPECT_EQ(PixelAt(quarter, 5, 3), PixelAt(f, 4, 2));
  EXPECT_EQ(PixelAt(quarter, 4, 2), PixelAt(f, 3, 3));
}

TEST(RotateFrame, PositionsThatAreNoNumberTakeTheCornerPixel) {
  const FrameBuffer f = PatternFrame(5, 4, 5);
  // The sine and cosine of infinity are not numbers either. Even the centre (2, 2) takes the
  // corner pixel, because zero times such a value is still not a number.
  for (double angle : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    const FrameBuffer turned = RotateFrame(f, HeaderOf(f), 2, 2, angle);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(turned, x, y), PixelAt(f, 0, 0));
    }
  }
}

TEST(LinearFilterFrame, RadiusZeroCopies) {
  const FrameBuffer f = PatternFrame(7, 5, 6);
  EXPECT_EQ(LinearFilterFrame(f, HeaderOf(f), 0), f);
}

TEST(LinearFilterFrame, CornerBoxOfFourRoundsHalvesToEven) {
  // Radius 1 at the top-left corner of a 2 x 2 picture holds all four pixels.
  FrameBuffer f(2, 2);
  // The sums are 2, 6 and 13 over four pixels: 0.5 goes to 0, 1.5 to 2 and 3.25 to 3. The divisor
  // is the number of pixels inside the picture, 4, and not the 9 of a full box.
  const int blue[] = {0, 1, 1, 0};
  const int green[] = {1, 2, 2, 1};
  const int red[] = {3, 3, 3, 4};
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = f.pixel(i % 2, i / 2);
    p[0] = static_cast<std::uint8_t>(blue[i]);
    p[1] = static_cast<std::uint8_t>(green[i]);
    p[2] = static_cast<std::uint8_t>(red[i]);
  }
  EXPECT_EQ(PixelAt(LinearFilterFrame(f, HeaderOf(f), 1), 0, 0), (std::vector<int>{0, 2, 3}));
}

TEST(LinearFilterFrame, LargeRadiusGivesTheMeanOfTheWholePicture) {
  // Levels 0 .. 5: the mean 2.5 goes to 2; with 0 .. 6 (3.0) it is 3.
  for (const std::vector<int>& levels :
       {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{0, 1, 2, 3, 4, 5, 6}}) {
    const FrameBuffer f = GrayRow(levels);
    const int mean = levels.size() == 6 ? 2 : 3;
    // Adding a coordinate to the largest radius would overflow an int, so the box has to be cut to
    // the picture without forming that sum in 32 bits.
    for (int radius : {static_cast<int>(levels.size()), 1000, 2147483647}) {
      EXPECT_EQ(Levels(LinearFilterFrame(f, HeaderOf(f), radius)),
                std::vector<int>(levels.size(), mean))
          << "radius " << radius;
    }
  }
}

TEST(LinearFilterFrame, RefusesANegativeRadius) {
  const FrameBuffer f = PatternFrame(3, 3);
  EXPECT_THAT([&] { return LinearFilterFrame(f, HeaderOf(f), -1); },
              ThrowsMessage<Error>(StartsWith("LinearFilterFrame needs a radius of 0 or more")));
}

TEST(ResizeFrame, SameSizeCopies) {
  const FrameBuffer f = PatternFrame(7, 5, 7);
  BitmapHeader out;
  EXPECT_EQ(ResizeFrame(f, HeaderOf(f), 7, 5, out), f);
}

TEST(ResizeFrame, ScalesRowsBilinearly) {
  struct Case {
    std::vector<int> in;
    int new_width;
    std::vector<int> expected;
  };
  // Output x reads source position x * old / new, with no half-pixel shift, and blends the two
  // pixels around it, halves to even. From 4 to 8, x = 1 lies at 0.5: 10 and 13 give 11.5, so 12,
  // while 10 and 11 give 10.5, so 10. The last x lies at 3.5, past the final pixel; the missing
  // right neighbour is replaced by that pixel, hence 30 twice.
  const Case cases[] = {
      {{0, 10, 20, 30, 40, 50, 60, 70}, 4, {0, 20, 40, 60}},
      {{10, 13, 20, 30}, 8, {10, 12, 13, 16, 20, 25, 30, 30}},
      {{10, 11, 20, 30}, 8, {10, 10, 11, 16, 20, 25, 30, 30}},
      {{0, 30, 60}, 4, {0, 22, 45, 60}},
      {{0, 30, 60, 90}, 3, {0, 40, 80}},
  };
  for (const Case& c : cases) {
    const FrameBuffer in = GrayRow(c.in);
    BitmapHeader out;
    EXPECT_EQ(Levels(ResizeFrame(in, HeaderOf(in), c.new_width, 1, out)), c.expected)
        << c.in.size() << " to " << c.new_width;
  }
}

TEST(ResizeFrame, ScalesColumnsLikeRows) {
  // The same rule down a column: 0, 30, 60 becomes 0, 22, 45, 60.
  FrameBuffer f(1, 3);
  for (int y = 0; y < 3; ++y) {
    for (int c = 0; c < 3; ++c) f.pixel(0, y)[c] = static_cast<std::uint8_t>(30 * y);
  }
  BitmapHeader out;
  const FrameBuffer tall = ResizeFrame(f, HeaderOf(f), 1, 4, out);
  // Row 1 lies at 1 * 3 / 4 = 0.75, so 22.5 goes to 22; row 3 lies at 2.25, beyond the last row's
  // start, and repeats 60.
  const int expected[] = {0, 22, 45, 60};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(tall.pixel(0, y)[1], expected[y]) << y;
}

TEST(ResizeFrame, FillsTheOutputHeader) {
  BitmapHeader header = VideoHeader(640, 480);
  // These fields have nothing to do with the size and must come through from the input header
  // unchanged.
  header.bfType = 0x4D42;
  header.biXPelsPerMeter = 2835;
  header.biClrUsed = 7;
  const FrameBuffer f = FlatFrame(640, 480, 1, 2, 3);
  BitmapHeader out;
  // A value left over in the output header must not survive: the header is replaced as a whole, so
  // biPlanes ends up as the input's.
  out.biPlanes = 99;
  EXPECT_EQ(ResizeFrame(f, header, 320, 240, out).width(), 320);
  BitmapHeader expected = header;
  expected.biWidth = 320;
  expected.biHeight = 240;
  // A row of 320 pixels takes 960 bytes, already a multiple of 4, and 240 rows give 230400. The
  // file size adds the 54 bytes of the two bitmap headers.
  expected.biSizeImage = 230400;
  expected.bfSize = 230454;
  EXPECT_EQ(out, expected);
}

TEST(ResizeFrame, RefusesANewSizeBelowOne) {
  const FrameBuffer f = PatternFrame(4, 4);
  BitmapHeader out;
  for (const auto& size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, -1}}) {
    EXPECT_THAT([&] { return ResizeFrame(f, HeaderOf(f), size.first, size.second, out); },
                ThrowsMessage<Error>(StartsWith("Unsupported picture size")))
        << size.first << " x " << size.second;
  }
}

TEST(Kernels, RefuseAHeaderThatDoesNotDescribeTheBuffer) {
  const FrameBuffer f = PatternFrame(4, 3);
  // Only the width is off, by one pixel. The other arguments below are ones the kernels accept, so
  // the header check alone explains each refusal, and the message must begin with the name of the
  // kernel called.
  const BitmapHeader wrong = VideoHeader(5, 3);
  BitmapHeader out;
  const auto refused = [](const char* kernel) {
    return ThrowsMessage<Error>(StartsWith(std::string(kernel) + ": the header describes"));
  };
  EXPECT_THAT([&] { return EdgeFrame(f, wrong, 1); }, refused("EdgeFrame"));
  EXPECT_THAT([&] { return GrayFrame(f, wrong, 0); }, refused("GrayFrame"));
  EXPECT_THAT([&] { return RotateFrame(f, wrong, 0, 0, 1.0); }, refused("RotateFrame"));
  EXPECT_THAT([&] { return LinearFilterFrame(f, wrong, 1); }, refused("LinearFilterFrame"));
  EXPECT_THAT([&] { return ResizeFrame(f, wrong, 2, 2, out); }, refused("ResizeFrame"));
  EXPECT_THAT([&] { return HueFrame(f, wrong, 1, 1, 1); }, refused("HueFrame"));
}

// The forms that write into a given buffer make the same bytes as the forms that return a
// new one; a buffer of the picture's size is written where it is, one of another size (or
// none) is made the picture's size first.
TEST(Kernels, WriteIntoAGivenBufferTheBytesTheyWouldReturn) {
  const FrameBuffer a = PatternFrame(7, 5);
  const FrameBuffer b = PatternFrame(7, 5, 3);
  const BitmapHeader h = HeaderOf(a);
  using Into = std::function<void(FrameBuffer&)>;
  // The table runs each returning form once when it is built; the lambdas keep references to a, b
  // and h and run later, in the loop.
  const struct {
    const char* kernel;
    FrameBuffer returned;
    Into into;
  } cases[] = {
      {"BlendFrames", BlendFrames(a, b, h, 9, 4, kPictureThreads),
       [&](FrameBuffer& r) { BlendFrames(a, b, h, 9, 4, kPictureThreads, r); }},
      {"HueFrame", HueFrame(a, h, 9, 4, 77, kPictureThreads),
       [&](FrameBuffer& r) { HueFrame(a, h, 9, 4, 77, kPictureThreads, r); }},
      {"EdgeFrame", EdgeFrame(a, h, 30, kPictureThreads),
       [&](FrameBuffer& r) { EdgeFrame(a, h, 30, kPictureThreads, r); }},
      {"GrayFrame", GrayFrame(a, h, 12, kPictureThreads),
       [&](FrameBuffer& r) { GrayFrame(a, h, 12, kPictureThreads, r); }},
      {"RotateFrame", RotateFrame(a, h, 3, 2, 0.9, kPictureThreads),
       [&](FrameBuffer& r) { RotateFrame(a, h, 3, 2, 0.9, kPictureThreads, r); }},
      {"LinearFilterFrame", LinearFilterFrame(a, h, 2, kPictureThreads),
       [&](FrameBuffer& r) { LinearFilterFrame(a, h, 2, kPictureThreads, r); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kernel);
    FrameBuffer none;
    c.into(none);
    EXPECT_EQ(none, c.returned);
    // Filled with other bytes beforehand, so a byte the kernel fails to write shows up in the
    // comparison.
    FrameBuffer same = FlatFrame(7, 5, 1, 2, 3);
    // The address is kept because equal bytes alone would not reveal that the buffer had been
    // replaced by a new one.
    const std::uint8_t* where = same.bytes().data();
    c.into(same);
    EXPECT_EQ(same, c.returned);
    EXPECT_EQ(same.bytes().data(), where);
    // The 5 x 7 buffer has as many pixels as the picture and the 7 x 9 one has its width, so
    // comparing only the pixel count or only the width would wrongly accept one of them. The copy
    // in the loop is needed because list elements are const.
    for (FrameBuffer other : {FlatFrame(5, 7, 1, 2, 3), FlatFrame(7, 9, 1, 2, 3)}) {
      c.into(other);
      EXPECT_EQ(other, c.returned);
    }
  }
}

}  // namespace
}  // namespace aviedit
