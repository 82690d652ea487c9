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

namespace aviedit {
namespace {

using testing::VideoHeader;

// Random bytes, or (with `levels`) bytes drawn from a few values, which makes the exact
// halves of the rounding rules common.
FrameBuffer RandomFrame(int width, int height, std::uint32_t seed, bool levels = false) {
  std::mt19937 random(seed);
  const std::uint8_t few[] = {0, 1, 2, 3, 254, 255};
  FrameBuffer f(width, height);
  for (std::uint8_t& byte : f.bytes()) {
    byte = levels ? few[random() % 6] : static_cast<std::uint8_t>(random());
  }
  return f;
}

std::uint8_t* At(FrameBuffer& f, int x, int y) { return f.pixel(x, y); }

// ---- References: the rules applied pixel by pixel, with no precomputation. ----

FrameBuffer DirectBlend(const FrameBuffer& a, const FrameBuffer& b, int total, int index) {
  FrameBuffer out(a.width(), a.height());
  for (std::size_t j = 0; j < a.size_bytes(); ++j) {
    out.bytes()[j] = static_cast<std::uint8_t>(RoundHalfEvenQuotient(
        std::int64_t{a.bytes()[j]} * index + std::int64_t{b.bytes()[j]} * (total - index), total));
  }
  return out;
}

FrameBuffer DirectHue(const FrameBuffer& in, int total, int step, int amount) {
  const std::int64_t v = RoundHalfEven(static_cast<long double>(amount) /
                                       (static_cast<long double>(total) + 1) * step);
  FrameBuffer out(in.width(), in.height());
  for (std::size_t j = 0; j < in.size_bytes(); ++j) {
    const std::int64_t s = in.bytes()[j] + v;
    out.bytes()[j] = static_cast<std::uint8_t>(s > 255 ? 255 : s < 0 ? 0 : s);
  }
  return out;
}

FrameBuffer DirectEdge(const FrameBuffer& in, int threshold) {
  const int w = in.width();
  const int h = in.height();
  auto distance = [&](int x, int y, int x2, int y2) {
    if (x2 >= w || y2 >= h) return 0.0;  // a neighbour outside: the pixel itself
    double d = 0;
    for (int c = 0; c < 3; ++c) {
      const int diff = in.pixel(x, y)[c] - in.pixel(x2, y2)[c];
      d += diff * diff;
    }
    return std::sqrt(d);
  };
  FrameBuffer out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool edge =
          distance(x, y, x, y + 1) >= threshold || distance(x, y, x + 1, y) >= threshold;
      for (int c = 0; c < 3; ++c) At(out, x, y)[c] = edge ? 255 : 0;
    }
  }
  return out;
}

FrameBuffer DirectGray(const FrameBuffer& in, int lift) {
  FrameBuffer out(in.width(), in.height());
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      const std::uint8_t* p = in.pixel(x, y);
      const long double mean = static_cast<long double>(p[0] + p[1] + p[2]) / 3;
      const std::int64_t v = RoundHalfEven(mean) + lift;
      for (int c = 0; c < 3; ++c) At(out, x, y)[c] = static_cast<std::uint8_t>(v >= 255 ? 255 : v);
    }
  }
  return out;
}

FrameBuffer DirectRotate(const FrameBuffer& in, int cx, int cy, double angle) {
  const double c = static_cast<double>(std::cos(-static_cast<long double>(angle)));
  const double s = static_cast<double>(std::sin(-static_cast<long double>(angle)));
  const int w = in.width();
  const int h = in.height();
  FrameBuffer out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const long double dx = static_cast<long double>(x) - cx;
      const long double dy = static_cast<long double>(y) - cy;
      const double dxc = static_cast<double>(dx * c);
      const double dys = static_cast<double>(dy * s);
      const double dxs = static_cast<double>(dx * s);
      const double dyc = static_cast<double>(dy * c);
      const long double u = static_cast<long double>(dxc) - static_cast<long double>(dys);
      const long double v = static_cast<long double>(dxs) + static_cast<long double>(dyc);
      const std::uint8_t* from = in.pixel(0, 0);
      if (std::isfinite(u) && std::isfinite(v)) {
        const std::int64_t sx = RoundHalfEven(u) + cx;
        const std::int64_t sy = RoundHalfEven(v) + cy;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
          from = in.pixel(static_cast<int>(sx), static_cast<int>(sy));
        }
      }
      for (int k = 0; k < 3; ++k) At(out, x, y)[k] = from[k];
    }
  }
  return out;
}

// The plain box: every pixel of the picture within `radius` in both directions.
FrameBuffer DirectBox(const FrameBuffer& in, int radius) {
  const int w = in.width();
  const int h = in.height();
  FrameBuffer out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::int64_t n = 0;
      std::int64_t sum[3] = {0, 0, 0};
      const std::int64_t r = radius;
      for (int yy = static_cast<int>(std::max<std::int64_t>(0, y - r));
           yy <= std::min<std::int64_t>(h - 1, y + r); ++yy) {
        for (int xx = static_cast<int>(std::max<std::int64_t>(0, x - r));
             xx <= std::min<std::int64_t>(w - 1, x + r); ++xx) {
          ++n;
          for (int c = 0; c < 3; ++c) sum[c] += in.pixel(xx, yy)[c];
        }
      }
      for (int c = 0; c < 3; ++c) {
        At(out, x, y)[c] = static_cast<std::uint8_t>(RoundHalfEvenQuotient(sum[c], n));
      }
    }
  }
  return out;
}

FrameBuffer DirectResize(const FrameBuffer& in, int new_width, int new_height) {
  const int w = in.width();
  const int h = in.height();
  const double fx = static_cast<double>(static_cast<long double>(w) / new_width);
  const double fy = static_cast<double>(static_cast<long double>(h) / new_height);
  FrameBuffer out(new_width, new_height);
  for (int yo = 0; yo < new_height; ++yo) {
    for (int xo = 0; xo < new_width; ++xo) {
      const long double px = static_cast<long double>(xo) * fx;
      const long double py = static_cast<long double>(yo) * fy;
      const int X = static_cast<int>(std::floor(px));
      const int Y = static_cast<int>(std::floor(py));
      const int X2 = X + 1 <= w - 1 ? X + 1 : X;
      const int Y2 = Y + 1 <= h - 1 ? Y + 1 : Y;
      const double dx = static_cast<double>(px - X);
      const double dy = static_cast<double>(py - Y);
      const double wx = static_cast<double>(1.0L - dx);
      const double wy = static_cast<double>(1.0L - dy);
      for (int c = 0; c < 3; ++c) {
        const double top = static_cast<double>(static_cast<long double>(in.pixel(X, Y)[c]) * wx +
                                               static_cast<long double>(in.pixel(X2, Y)[c]) * dx);
        const double bottom =
            static_cast<double>(static_cast<long double>(in.pixel(X, Y2)[c]) * wx +
                                static_cast<long double>(in.pixel(X2, Y2)[c]) * dx);
        const long double mix =
            static_cast<long double>(wy) * top + static_cast<long double>(dy) * bottom;
        At(out, xo, yo)[c] = static_cast<std::uint8_t>(RoundHalfEven(mix));
      }
    }
  }
  return out;
}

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
      EXPECT_EQ(result, DirectBlend(a[k], b[k], c.total, c.index));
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
      EXPECT_EQ(result, DirectHue(in, c.total, c.step, c.amount));
    }
  }
}

TEST_P(KernelsMatchDirectRules, EdgeAndGray) {
  for (const FrameBuffer& in : Pictures(4)) {
    for (int threshold : {-5, 0, 1, 2, 50, 200, 441, 442, 100000}) {
      SCOPED_TRACE("threshold " + std::to_string(threshold));
      const FrameBuffer result = Unchanged(in, [&] { return EdgeFrame(in, header(), threshold); });
      EXPECT_EQ(result, DirectEdge(in, threshold));
    }
    for (int lift : {0, 1, 100, 254, 255, 1000}) {
      SCOPED_TRACE("lift " + std::to_string(lift));
      const FrameBuffer result = Unchanged(in, [&] { return GrayFrame(in, header(), lift); });
      EXPECT_EQ(result, DirectGray(in, lift));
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
      EXPECT_EQ(result, DirectRotate(in, c.cx, c.cy, angle));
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
      EXPECT_EQ(result, DirectBox(in, radius));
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
      EXPECT_EQ(result, DirectResize(in, t.width, t.height));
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
                DirectResize(in, nw, nh));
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
      EXPECT_EQ(result, DirectBox(in, radius));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OddSizes, KernelsMatchDirectRules,
                         ::testing::Values(Size{1, 1}, Size{7, 5}, Size{33, 17}, Size{64, 48},
                                           Size{1, 9}, Size{9, 1}, Size{20, 150}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace aviedit
