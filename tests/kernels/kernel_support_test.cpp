// The fast rounding helpers behind the kernels, against the plain rules they stand for, on
// the values where a shortcut would go wrong: exact halves and sums a hair off a half.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "kernels/kernel_support.h"
#include "kernels/rotate_offsets.h"
#include "kernels/round_half_even.h"

namespace aviedit::kernel_detail {
namespace {

TEST(RoundHalfEvenOfSum, RoundsTheExtendedSumNotTheDoubleOne) {
  struct Case {
    double p, q;
    std::optional<std::int64_t> expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {0.25, 0.25, 0},
      // The double sum is exactly 3.5, the extended sum lies just beside it.
      {3.5, -0x1p-60, 3},
      {3.5, 0x1p-60, 4},
      {-3.5, 0x1p-60, -3},
      {4.5, -0x1p-60, 4},
      {4.5, 0x1p-60, 5},
      // Just off a half, far from it, and beyond the range of the double shortcut.
      {7.5 - 0x1p-40, 0, 7},
      {7.5 + 0x1p-40, 0, 8},
      {1000.2, -0.1, 1000},
      {0x1p30 + 0.5, 0, 1 << 30},
      {0x1p40 + 1.5, 0x1p-20, (std::int64_t{1} << 40) + 2},
      {-0x1p31, -0.5, -(std::int64_t{1} << 31)},
      // Not a number, or beyond any picture: no position at all.
      {nan, 0, std::nullopt},
      {inf, 1, std::nullopt},
      {1e300, 1e300, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEvenOfSum(c.p, c.q), c.expected) << c.p << " + " << c.q;
  }
}

TEST(FastRoundedQuotient, EqualsTheExactQuotientRounding) {
  // Every numerator up to 255 times the denominator for small and awkward denominators,
  // and the extremes for the largest box of the largest picture.
  for (std::int64_t d : {1, 2, 3, 4, 5, 6, 7, 9, 16, 25, 121, 125, 1000, 1023, 10201}) {
    const double inverse = 1.0 / static_cast<double>(2 * d);
    for (std::int64_t n = 0; n <= 255 * d; ++n) {
      ASSERT_EQ(FastRoundedQuotient(n, d, inverse), RoundHalfEvenQuotient(n, d)) << n << " / " << d;
    }
  }
  const std::int64_t big = std::int64_t{16384} * 16384;
  const double inverse = 1.0 / static_cast<double>(2 * big);
  for (std::int64_t n : {std::int64_t{0}, big / 2, big / 2 + 1, big * 3 / 2, 255 * big,
                         255 * big - big / 2, 255 * big - big / 2 - 1, 254 * big + big / 2}) {
    EXPECT_EQ(FastRoundedQuotient(n, big, inverse), RoundHalfEvenQuotient(n, big)) << n;
  }
}

#if defined(__SSE2__)
TEST(RoundedQuotientLanes, EqualsTheExactQuotientRoundingForEverySum) {
  // Every sum a box of n pixels can have, for every small count and the awkward large ones.
  std::vector<std::int64_t> counts;
  for (std::int64_t n = 1; n <= 300; ++n) counts.push_back(n);
  for (std::int64_t n : {std::int64_t{1023}, std::int64_t{4096}, std::int64_t{10201},
                         std::int64_t{32767}, kMostLanesCount}) {
    counts.push_back(n);
  }
  for (std::int64_t n : counts) {
    const RoundedQuotientLanes lanes(n);
    const std::int64_t most = 255 * n;
    std::vector<std::uint32_t> high(static_cast<std::size_t>(most + 16));
    for (std::size_t s = 0; s < high.size(); ++s) high[s] = static_cast<std::uint32_t>(s);
    const std::vector<std::uint32_t> low(16, 0);
    std::uint8_t out[16];
    for (std::int64_t first = 0; first <= most; first += 16) {
      lanes.Run(high.data() + first, low.data(), out);
      for (std::int64_t k = 0; k < 16 && first + k <= most; ++k) {
        ASSERT_EQ(out[k], RoundHalfEvenQuotient(first + k, n)) << first + k << " / " << n;
      }
    }
  }
}
#endif

// The rotate kernel's source offsets: where both sums lie clear of a half, the offset of
// the pixel they round to (0, the corner's, outside the picture); a sum whose double value
// cannot tell on which side of a half the extended sum lies, a sum beyond 2^24 and one
// that is no number are left to the exact rule (-1). Each case stands three times, so that
// it is found in both vector lanes and in the scalar tail.
TEST(FindOffsets, LeavesToTheExactRuleEverySumThatADoubleCannotPlace) {
  const RotateLimits limits{10, 8, 0, 0};
  // The row parts put each sum a hair (2^-60) below the column part.
  const double minus_row_s = -0x1p-60;
  const double row_c = -0x1p-60;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double cc, cs;
    std::int32_t expected;
  } cases[] = {
      {2.25, 3.75, (4 * 10 + 2) * 3},
      {1.4, 1.6, (2 * 10 + 1) * 3},
      {0.0, 0.0, 0},
      {9.25, 7.25, (7 * 10 + 9) * 3},
      {3.5, 1.0, -1},  // 3.5 in double, just below 3.5 in extended precision
      {1.0, 2.5, -1},
      {-2.5, 1.0, -1},
      {-2.25, 1.0, 0},  // column -2: outside
      {9.75, 1.0, 0},   // column 10: outside
      {1.0, 7.75, 0},   // row 8: outside
      {1.0, -0.75, 0},  // row -1: outside
      {0x1p25, 1.0, -1},
      {1.0, -0x1p25, -1},
      {nan, 1.0, -1},
      {1.0, nan, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cc) + ", " + std::to_string(c.cs));
    const double cc[] = {c.cc, c.cc, c.cc};
    const double cs[] = {c.cs, c.cs, c.cs};
    std::int32_t offsets[3] = {7, 7, 7};
    FindOffsets(cc, cs, 3, minus_row_s, row_c, limits, offsets);
    for (const std::int32_t offset : offsets) EXPECT_EQ(offset, c.expected);
  }
}

}  // namespace
}  // namespace aviedit::kernel_detail
