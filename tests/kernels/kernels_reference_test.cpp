// Each kernel against a direct, per-pixel reference written from the kernel's rules, over
// random pictures of odd sizes and a spread of parameters: the bytes must be identical, and
// no call may change its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernels/kernels.h"
#include "kernels/round_half_even.h"
#include "support/fixtures.h"
#include "support/reference_kernels.h"

namespace aviedit {
namespace {

using testing::VideoHeader;

using reference::RandomFrame;

// ---- The comparisons, over pictures of odd sizes. ----

struct Size {
  int width;
  int height;
};

void PrintTo(const Size& size, std::ostream* os) { *os << size.width << " x " << size.height; }

class KernelsMatchDirectRules : public ::testing::TestWithParam<Size> {
 protected:
  int w() const { return GetParam().width; }
  int h() const { return GetParam().height; }
  BitmapHeader header() const { return VideoHeader(w(), h()); }
  // A random picture and one of few levels, each with a seed of its own per size.
  std::vector<FrameBuffer> Pictures(std::uint32_t salt) const {
    const auto seed = static_cast<std::uint32_t>(w() * 1000 + h()) + salt;
    return {RandomFrame(w(), h(), seed), RandomFrame(w(), h(), seed + 1, true)};
  }
};

// Calls `kernel` on `input` and checks that the input is the same afterwards.
template <typename Kernel>
FrameBuffer Unchanged(const FrameBuffer& input, Kernel kernel) {
  const FrameBuffer before = input;
  FrameBuffer result = kernel();
  EXPECT_EQ(input, before) << "the kernel changed its input";
  return result;
}

TEST_P(KernelsMatchDirectRules, Blend) {
  const auto a = Pictures(1);
  const auto b = Pictures(2);
  struct Weights {
    int total, index;
  };
  // Fractions that reduce to a total of 128 or less, and some that do not.
  const Weights cases[] = {{1, 0},
                           {1, 1},
                           {2, 1},
                           {4, 1},
                           {4, 3},
                           {125, 1},
                           {125, 62},
                           {125, 124},
                           {75, 37},
                           {128, 1},
                           {128, 127},
                           {256, 2},
                           {200, 100},
                           {129, 1},
                           {129, 128},
                           {1000, 999},
                           {2147483647, 1073741824},
                           {2147483647, 2147483646}};
  for (std::size_t k = 0; k < a.size(); ++k) {
    for (const Weights& c : cases) {
      SCOPED_TRACE("total " + std::to_string(c.total) + " index " + std::to_string(c.index));
      const FrameBuffer second = b[k];
      const FrameBuffer result =
          Unchanged(a[k], [&] { return BlendFrames(a[k], b[k], header(), c.total, c.index); });
      EXPECT_EQ(b[k], second) << "the kernel changed its second input";
      EXPECT_EQ(result, reference::Blend(a[k], b[k], c.total, c.index));
    }
  }
}

TEST_P(KernelsMatchDirectRules, Hue) {
  struct Ramp {
    int total, step, amount;
  };
  const Ramp cases[] = {
      {125, 1, 100}, {125, 63, 1}, {125, 125, 100},    {125, 60, -100},
      {3, 2, 300},   {3, 2, -300}, {1, 1, 2147483647}, {2147483647, 2147483647, -2147483647 - 1}};
  for (const FrameBuffer& in : Pictures(3)) {
    for (const Ramp& c : cases) {
      SCOPED_TRACE("total " + std::to_string(c.total) + " step " + std::to_string(c.step) +
                   " amount " + std::to_string(c.amount));
      const FrameBuffer result =
          Unchanged(in, [&] { return HueFrame(in, header(), c.total, c.step, c.amount); });
      EXPECT_EQ(result, reference::Hue(in, c.total, c.step, c.amount));
    }
  }
}

TEST_P(KernelsMatchDirectRules, EdgeAndGray) {
  for (const FrameBuffer& in : Pictures(4)) {
    for (int threshold : {-5, 0, 1, 2, 50, 200, 441, 442, 100000}) {
      SCOPED_TRACE("threshold " + std::to_string(threshold));
      const FrameBuffer result = Unchanged(in, [&] { return EdgeFrame(in, header(), threshold); });
      EXPECT_EQ(result, reference::Edge(in, threshold));
    }
    for (int lift : {0, 1, 100, 254, 255, 1000}) {
      SCOPED_TRACE("lift " + std::to_string(lift));
      const FrameBuffer result = Unchanged(in, [&] { return GrayFrame(in, header(), lift); });
      EXPECT_EQ(result, reference::Gray(in, lift));
    }
  }
}

TEST_P(KernelsMatchDirectRules, Rotate) {
  // Angles whose cosine or sine is a half put many positions exactly on a half.
  const double pi = std::numbers::pi;
  const double angles[] = {0.0,  pi / 2, pi,   -pi / 2, pi / 3,     pi / 6, 2 * pi / 3,
                           0.25, -1.3,   1e-9, 100.0,   5 * 2 * pi, -7.77};
  struct Centre {
    int cx, cy;
  };
  const Centre centres[] = {
      {w() / 2, h() / 2}, {0, 0}, {w(), h()}, {-3, 11}, {2147483647, -2147483647 - 1}};
  const FrameBuffer in = Pictures(5)[0];
  for (double angle : angles) {
    for (const Centre& c : centres) {
      SCOPED_TRACE("angle " + std::to_string(angle) + " centre " + std::to_string(c.cx) + ", " +
                   std::to_string(c.cy));
      const FrameBuffer result =
          Unchanged(in, [&] { return RotateFrame(in, header(), c.cx, c.cy, angle); });
      EXPECT_EQ(result, reference::Rotate(in, c.cx, c.cy, angle));
    }
  }
}

TEST_P(KernelsMatchDirectRules, BoxFilter) {
  const int side = std::max(w(), h());
  for (const FrameBuffer& in : Pictures(6)) {
    for (int radius : {0, 1, 2, 7, side - 1, side, side + 5}) {
      SCOPED_TRACE("radius " + std::to_string(radius));
      const FrameBuffer result =
          Unchanged(in, [&] { return LinearFilterFrame(in, header(), radius); });
      const FrameBuffer expected = reference::Box(in, radius);
      EXPECT_EQ(result, expected);
      // The column-sum reference that the large boxes below are checked against.
      EXPECT_EQ(reference::BoxByColumns(in, radius), expected);
    }
  }
}

TEST_P(KernelsMatchDirectRules, Resize) {
  const Size targets[] = {{2 * w(), 2 * h()},         {1, 1},  {w(), h()},
                          {2 * w() + 1, h() / 2 + 1}, {3, 7},  {64, 48},
                          {w() * 3, h() * 5},         {13, 29}};
  for (const FrameBuffer& in : Pictures(7)) {
    for (const Size& t : targets) {
      SCOPED_TRACE("to " + std::to_string(t.width) + " x " + std::to_string(t.height));
      BitmapHeader out;
      const FrameBuffer result =
          Unchanged(in, [&] { return ResizeFrame(in, header(), t.width, t.height, out); });
      EXPECT_EQ(result, reference::Resize(in, t.width, t.height));
    }
  }
}

// Scales of a tenth and the like put many bytes within a hair of a half: 0 and 5 mixed
// 9 : 1 give 0.5 plus a little, and the extended mix decides, not the double estimate.
TEST(ResizeFrame, MatchesTheDirectMixNearHalves) {
  std::vector<FrameBuffer> pictures = {RandomFrame(2, 3, 5, true), RandomFrame(3, 2, 6, true),
                                       RandomFrame(5, 5, 7, true)};
  FrameBuffer steps(2, 2);
  const std::uint8_t levels[] = {0, 5, 15, 1, 6, 250, 255, 3, 0, 7, 9, 11};
  std::copy(std::begin(levels), std::end(levels), steps.bytes().begin());
  pictures.push_back(steps);
  for (const FrameBuffer& in : pictures) {
    for (const auto& [scale_x, scale_y] : {std::pair{10, 10}, std::pair{10, 1}, std::pair{1, 10},
                                           std::pair{7, 3}, std::pair{20, 30}}) {
      const int nw = in.width() * scale_x;
      const int nh = in.height() * scale_y;
      SCOPED_TRACE(std::to_string(in.width()) + " x " + std::to_string(in.height()) + " to " +
                   std::to_string(nw) + " x " + std::to_string(nh));
      BitmapHeader out;
      EXPECT_EQ(ResizeFrame(in, VideoHeader(in.width(), in.height()), nw, nh, out),
                reference::Resize(in, nw, nh));
    }
  }
}

// A picture large enough to be shared among threads and to span several bands of rows,
// with boxes that reach across the bands' borders.
TEST(LinearFilterFrame, MatchesTheDirectBoxOverManyBandsAndThreads) {
  for (const bool levels : {false, true}) {
    const FrameBuffer in = RandomFrame(256, 192, 99, levels);
    for (int radius : {1, 7, 33}) {
      SCOPED_TRACE("radius " + std::to_string(radius));
      const FrameBuffer result =
          Unchanged(in, [&] { return LinearFilterFrame(in, VideoHeader(256, 192), radius); });
      EXPECT_EQ(result, reference::Box(in, radius));
    }
  }
}

// Boxes of more than 32768 pixels are divided one pixel at a time, not in float lanes, and
// box sums that can pass 2^32 are summed across the row in 64 bits. Narrow or short
// pictures with large radii reach both in a test's time.
TEST(LinearFilterFrame, MatchesTheReferenceForBoxesBeyondTheLanesAndBeyond32Bits) {
  struct Case {
    const char* what;
    int width, height, radius;
    int darkest;  // the picture's bytes lie from here to 255
  };
  const Case cases[] = {
      // Middle rows: 151 rows x 217 columns = 32767 pixels, the largest count in lanes.
      {"the largest boxes the lanes divide", 240, 151, 108, 0},
      // One row more: 152 x 217 = 32984 pixels, every column divided on its own.
      {"one row past the lanes", 240, 152, 108, 0},
      // 3 x 12001 = 36003 pixels in the inner columns, edge boxes from 18003 up.
      {"a big radius over three rows", 12100, 3, 6000, 0},
      // Every column is an edge column; the middle boxes hold 16001 x 3 pixels.
      {"a narrow, long picture", 3, 16384, 8000, 0},
      // Every box spans all 1200 rows; from about 14500 columns on, the sums of a bright
      // picture pass 2^32 and wrap in 32 bits.
      {"box sums past 32 bits", 16384, 1200, 12000, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + std::to_string(c.width) + " x " +
                 std::to_string(c.height) + ", radius " + std::to_string(c.radius));
    FrameBuffer in = RandomFrame(c.width, c.height, static_cast<std::uint32_t>(c.radius));
    for (std::uint8_t& byte : in.bytes()) {
      byte = static_cast<std::uint8_t>(c.darkest + byte % (256 - c.darkest));
    }
    EXPECT_EQ(LinearFilterFrame(in, VideoHeader(c.width, c.height), c.radius),
              reference::BoxByColumns(in, c.radius));
  }
}

INSTANTIATE_TEST_SUITE_P(OddSizes, KernelsMatchDirectRules,
                         ::testing::Values(Size{1, 1}, Size{7, 5}, Size{33, 17}, Size{64, 48},
                                           Size{1, 9}, Size{9, 1}, Size{20, 150}),
                         [](const ::testing::TestParamInfo<Size>& size) {
                           return std::to_string(size.param.width) + "x" +
                                  std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace aviedit
