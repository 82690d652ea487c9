#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/kernel_support.h"
#include "kernels/kernels.h"
#include "kernels/round_half_even.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;

namespace {

// Where one result column (or row) samples the source: the two neighbours and their
// weights, the same for every pixel of that column (or row).
struct Sample {
  int near = 0;         // X (or Y)
  int far = 0;          // X2 (or Y2): the next pixel, or the edge pixel itself
  double weight = 0;    // wx (or wy) = 1 - dx
  double fraction = 0;  // dx (or dy)
  // Both weights are whole multiples of 2^-20, as for every scale of a simple ratio such as
  // 2, 1/2 or 3/4: every product and sum of the mixes is then exact in double arithmetic.
  bool dyadic = false;
};

bool IsWholeMultipleOf2ToMinus20(double v) {
  const double scaled = v * 0x1p20;
  return scaled == std::floor(scaled);
}

// For result positions 0 .. count-1 over a source side of `side` pixels, with the factor f
// = side / count held as a double: X = floor(xo * f) and dx = xo * f - X, the product formed
// in extended precision, dx and wx = 1 - dx held as doubles.
std::vector<Sample> Samples(int side, int count) {
  const double factor = static_cast<double>(static_cast<long double>(side) / count);
  std::vector<Sample> samples(static_cast<std::size_t>(count));
  for (int o = 0; o < count; ++o) {
    const long double position = static_cast<long double>(o) * static_cast<long double>(factor);
    const long double whole = std::floor(position);
    Sample& sample = samples[static_cast<std::size_t>(o)];
    sample.near = static_cast<int>(whole);
    sample.far = sample.near + 1 <= side - 1 ? sample.near + 1 : sample.near;
    sample.fraction = static_cast<double>(position - whole);
    sample.weight = static_cast<double>(1.0L - static_cast<long double>(sample.fraction));
    sample.dyadic =
        IsWholeMultipleOf2ToMinus20(sample.weight) && IsWholeMultipleOf2ToMinus20(sample.fraction);
  }
  return samples;
}

// a * weight + b * fraction in extended precision, held as a double.
inline double Mix(int a, int b, const Sample& s) {
  return static_cast<double>(static_cast<long double>(a) * static_cast<long double>(s.weight) +
                             static_cast<long double>(b) * static_cast<long double>(s.fraction));
}

// RoundHalfEven for the results of the last mix, which lie in 0 .. 255. The floor is taken
// through a double, whose conversion to an integer needs no change of the x87 control word;
// the remainder below is exact, so one correction step makes it the floor of v itself.
inline std::uint8_t RoundMix(long double v) {
  auto whole = static_cast<std::int32_t>(static_cast<double>(v));
  long double fraction = v - static_cast<long double>(whole);
  if (fraction < 0) {
    --whole;
    fraction += 1;
  } else if (fraction >= 1) {
    ++whole;
    fraction -= 1;
  }
  if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++whole;
  return static_cast<std::uint8_t>(whole);
}

}  // namespace

FrameBuffer ResizeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t new_width,
                        std::int32_t new_height, BitmapHeader& output, ThreadPolicy threads) {
  const auto size = CheckedPictureSize(source, header, "ResizeFrame");
  CheckPictureSize(size.width, size.height, "the picture to resize");
  CheckPictureSize(new_width, new_height, "the resized picture");

  const std::vector<Sample> columns = Samples(size.width, new_width);
  const std::vector<Sample> rows = Samples(size.height, new_height);
  FrameBuffer result(new_width, new_height);
  const int team = threads.ThreadsFor(result.size_bytes());
#pragma omp parallel for schedule(dynamic, 16) num_threads(team)
  for (int yo = 0; yo < new_height; ++yo) {
    const Sample& row = rows[static_cast<std::size_t>(yo)];
    const std::uint8_t* upper = source.row(row.near);
    const std::uint8_t* lower = source.row(row.far);
    const long double wy = row.weight;
    const long double dy = row.fraction;
    std::uint8_t* out = result.row(yo);
    for (int xo = 0; xo < new_width; ++xo) {
      const Sample& column = columns[static_cast<std::size_t>(xo)];
      const std::size_t a = 3 * static_cast<std::size_t>(column.near);
      const std::size_t b = 3 * static_cast<std::size_t>(column.far);
      for (std::size_t c = 0; c < 3; ++c) {
        const int ua = upper[a + c];
        const int ub = upper[b + c];
        const int la = lower[a + c];
        const int lb = lower[b + c];
        // The same mixes in double arithmetic land within 2^-40 of the exact ones (every
        // value is at most 255 and every weight at most 1). Where that estimate lies farther
        // than 2^-30 from a half, both round to the same byte; only bytes at or near a half
        // are computed again in extended precision, each column mix held as a double (Mix).
        const double estimate = row.weight * (ua * column.weight + ub * column.fraction) +
                                row.fraction * (la * column.weight + lb * column.fraction);
        const auto whole = static_cast<int>(estimate);
        const double fraction = estimate - whole;
        std::uint8_t byte;
        if (row.dyadic && column.dyadic) {
          // The estimate is the exact value: round it, a half to the even neighbour.
          // Without branches: halves are common here and would be mispredicted.
          const int up =
              static_cast<int>(fraction > 0.5) | (static_cast<int>(fraction == 0.5) & (whole & 1));
          byte = static_cast<std::uint8_t>(whole + up);
        } else if (std::fabs(fraction - 0.5) > 0x1p-30) {
          byte = static_cast<std::uint8_t>(fraction < 0.5 ? whole : whole + 1);
        } else {
          const double top = Mix(ua, ub, column);
          const double bottom = Mix(la, lb, column);
          byte =
              RoundMix(wy * static_cast<long double>(top) + dy * static_cast<long double>(bottom));
        }
        out[3 * static_cast<std::size_t>(xo) + c] = byte;
      }
    }
  }

  output = ResizedHeader(header, new_width, new_height);
  return result;
}

BitmapHeader ResizedHeader(const BitmapHeader& source, std::int32_t width, std::int32_t height) {
  BitmapHeader h = source;
  const auto bytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3;
  h.bfSize = bytes + 54;
  h.biWidth = width;
  h.biHeight = height;
  h.biSizeImage = bytes;
  return h;
}

}  // namespace aviedit
