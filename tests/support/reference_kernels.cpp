/*
 * Works out each picture effect straight from its arithmetic, one result byte at a time, in wide
 * integers or floating point that is narrowed to a byte at the end. Each effect reads its input
 * through const references and returns a new frame, so no state passes between calls. RandomFrame
 * makes repeatable input. Box and BoxByColumns reach the same means by different routes and share
 * only BoxSpan and the final rounded quotient.
 */
#include "support/reference_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "kernels/round_half_even.h"

namespace aviedit::reference {
namespace {

std::uint8_t* At(FrameBuffer& f, int x, int y) { return f.pixel(x, y); }

// The first and the last row (or column) of a box about `centre` within a side of `side`.
struct Span {
  // Both ends are inclusive, so a span holds last - first + 1 positions.
  int first;
  int last;
};
Span BoxSpan(int centre, int radius, int side) {
  // Widened to 64 bits so that centre + r cannot overflow for a huge radius. With centre 1, radius
  // 3 and side 10 the raw range -2..4 is cut to 0..4.
  const std::int64_t r = radius;
  return {static_cast<int>(std::max<std::int64_t>(0, centre - r)),
          static_cast<int>(std::min<std::int64_t>(side - 1, centre + r))};
}

}  // namespace

FrameBuffer RandomFrame(int width, int height, std::uint32_t seed, bool levels) {
  // The standard fixes this generator's output, and no library distribution is used, so a seed
  // gives the same bytes on every platform.
  std::mt19937 random(seed);
  const std::uint8_t few[] = {0, 1, 2, 3, 254, 255};
  FrameBuffer f(width, height);
  for (std::uint8_t& byte : f.bytes()) {
    byte = levels ? few[random() % 6] : static_cast<std::uint8_t>(random());
  }
  return f;
}

// Weighs a by index and b by total - index: index 0 gives b, index equal to total gives a. With
// total 4 and index 1, bytes 200 and 100 give (200 + 300) / 4 = 125. The total must not be zero,
// and b needs at least as many bytes as a.
FrameBuffer Blend(const FrameBuffer& a, const FrameBuffer& b, int total, int index) {
  FrameBuffer out(a.width(), a.height());
  for (std::size_t j = 0; j < a.size_bytes(); ++j) {
    out.bytes()[j] = static_cast<std::uint8_t>(RoundHalfEvenQuotient(
        std::int64_t{a.bytes()[j]} * index + std::int64_t{b.bytes()[j]} * (total - index), total));
  }
  return out;
}

FrameBuffer Hue(const FrameBuffer& in, int total, int step, int amount) {
  // The shift is rounded once and then added to every byte. Dividing by total + 1 means that the
  // last step stays short of the full amount: amount 100 and total 4 give 40 at step 2 and 80 at
  // step 4.
  const std::int64_t v = RoundHalfEven(static_cast<long double>(amount) /
                                       (static_cast<long double>(total) + 1) * step);
  FrameBuffer out(in.width(), in.height());
  for (std::size_t j = 0; j < in.size_bytes(); ++j) {
    // Summed in 64 bits so that the clamp sees the true value: 230 + 40 is 270 and becomes 255
    // instead of wrapping to 14.
    const std::int64_t s = in.bytes()[j] + v;
    out.bytes()[j] = static_cast<std::uint8_t>(s > 255 ? 255 : s < 0 ? 0 : s);
  }
  return out;
}

// Marks a pixel white when its colour is at least `threshold` away from the pixel below or the one
// to the right, otherwise black. Differences of 3, 4 and 0 make a distance of 5, which a threshold
// of 5 still counts. With a threshold of 0 or less every pixel is white, even the bottom right
// corner, whose distances are both 0.
FrameBuffer Edge(const FrameBuffer& in, int threshold) {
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

FrameBuffer Gray(const FrameBuffer& in, int lift) {
  FrameBuffer out(in.width(), in.height());
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      const std::uint8_t* p = in.pixel(x, y);
      const long double mean = static_cast<long double>(p[0] + p[1] + p[2]) / 3;
      // The mean is rounded before the lift is added, so the lift moves every grey by the same
      // whole number: 10, 10 and 11 average 10.33, giving 10 + lift.
      const std::int64_t v = RoundHalfEven(mean) + lift;
      for (int c = 0; c < 3; ++c) At(out, x, y)[c] = static_cast<std::uint8_t>(v >= 255 ? 255 : v);
    }
  }
  return out;
}

// Walks the result and looks up where each pixel comes from, turning its offset from the centre by
// -angle (in radians), so no result pixel is left unwritten. At a quarter turn, the pixel just
// right of the centre takes its colour from the one just above it.
FrameBuffer Rotate(const FrameBuffer& in, int cx, int cy, double angle) {
  const double c = static_cast<double>(std::cos(-static_cast<long double>(angle)));
  const double s = static_cast<double>(std::sin(-static_cast<long double>(angle)));
  const int w = in.width();
  const int h = in.height();
  FrameBuffer out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const long double dx = static_cast<long double>(x) - cx;
      const long double dy = static_cast<long double>(y) - cy;
      // Each product is narrowed to double before the sums below are formed in long double.
      // Keeping the wider products could tip a coordinate near a half to another source pixel.
      const double dxc = static_cast<double>(dx * c);
      const double dys = static_cast<double>(dy * s);
      const double dxs = static_cast<double>(dx * s);
      const double dyc = static_cast<double>(dy * c);
      const long double u = static_cast<long double>(dxc) - static_cast<long double>(dys);
      const long double v = static_cast<long double>(dxs) + static_cast<long double>(dyc);
      // The top left pixel is the fill colour for every result pixel whose source lies outside the
      // picture.
      const std::uint8_t* from = in.pixel(0, 0);
      // An infinite or NaN angle makes the coordinates NaN, which cannot be rounded to an integer;
      // the whole result then takes the fill colour.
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

FrameBuffer Box(const FrameBuffer& in, int radius) {
  const int w = in.width();
  const int h = in.height();
  FrameBuffer out(w, h);
#pragma omp parallel for schedule(static)
  // Rows can run in parallel because each iteration writes only row y of the result and keeps its
  // sums in locals.
  for (int y = 0; y < h; ++y) {
    const Span rows = BoxSpan(y, radius, h);
    for (int x = 0; x < w; ++x) {
      const Span columns = BoxSpan(x, radius, w);
      std::int64_t n = 0;
      std::int64_t sum[3] = {0, 0, 0};
      for (int yy = rows.first; yy <= rows.last; ++yy) {
        for (int xx = columns.first; xx <= columns.last; ++xx) {
          // Counted rather than computed, so boxes cut off by the border are divided by the pixels
          // they really hold.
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

FrameBuffer BoxByColumns(const FrameBuffer& in, int radius) {
  const int w = in.width();
  const int h = in.height();
  FrameBuffer out(w, h);
  std::vector<std::int64_t> column(in.stride(), 0);
  // The first three entries are never written and stay 0: they are the empty prefix that a box
  // starting at column 0 subtracts.
  std::vector<std::int64_t> left(in.stride() + 3, 0);
  Span rows{0, -1};  // the rows that `column` sums, none at first
  for (int y = 0; y < h; ++y) {
    const Span box = BoxSpan(y, radius, h);
    // Both ends of the box only move down as y grows, so each row is added at most once and
    // removed at most once. Afterwards `column` covers exactly box.first to box.last.
    for (; rows.last < box.last; ++rows.last) {
      for (std::size_t j = 0; j < in.stride(); ++j) column[j] += in.row(rows.last + 1)[j];
    }
    for (; rows.first < box.first; ++rows.first) {
      for (std::size_t j = 0; j < in.stride(); ++j) column[j] -= in.row(rows.first)[j];
    }
    // left[3 x + c]: colour c summed over the columns before x.
    for (std::size_t j = 0; j < in.stride(); ++j) left[j + 3] = left[j] + column[j];
    for (int x = 0; x < w; ++x) {
      const Span columns = BoxSpan(x, radius, w);
      const std::int64_t n =
          std::int64_t{box.last - box.first + 1} * (columns.last - columns.first + 1);
      for (std::size_t c = 0; c < 3; ++c) {
        // Columns 2 to 4, for example, give left[15 + c] - left[6 + c].
        const std::int64_t sum = left[3 * static_cast<std::size_t>(columns.last + 1) + c] -
                                 left[3 * static_cast<std::size_t>(columns.first) + c];
        At(out, x, y)[c] = static_cast<std::uint8_t>(RoundHalfEvenQuotient(sum, n));
      }
    }
  }
  return out;
}

FrameBuffer Resize(const FrameBuffer& in, int new_width, int new_height) {
  const int w = in.width();
  const int h = in.height();
  const double fx = static_cast<double>(static_cast<long double>(w) / new_width);
  const double fy = static_cast<double>(static_cast<long double>(h) / new_height);
  FrameBuffer out(new_width, new_height);
  for (int yo = 0; yo < new_height; ++yo) {
    for (int xo = 0; xo < new_width; ++xo) {
      // Positions scale from the top left corner, not from pixel centres. Going from width 4 to 8,
      // fx is 0.5 and xo 3 lands at 1.5: halfway between columns 1 and 2.
      const long double px = static_cast<long double>(xo) * fx;
      const long double py = static_cast<long double>(yo) * fy;
      const int X = static_cast<int>(std::floor(px));
      const int Y = static_cast<int>(std::floor(py));
      // The last column and row have no further neighbour and are paired with themselves, so xo 7
      // in that example, at 3.5, blends column 3 with column 3.
      const int X2 = X + 1 <= w - 1 ? X + 1 : X;
      const int Y2 = Y + 1 <= h - 1 ? Y + 1 : Y;
      const double dx = static_cast<double>(px - X);
      const double dy = static_cast<double>(py - Y);
      const double wx = static_cast<double>(1.0L - dx);
      const double wy = static_cast<double>(1.0L - dy);
      for (int c = 0; c < 3; ++c) {
        // Blends across in the upper and lower rows first, narrowing each to double, then down
        // between them. The order and the narrowing are part of the result, since they can decide
        // which way a near half rounds.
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

}  // namespace aviedit::reference
