// The fast rounding helpers behind the kernels, against the plain rules they stand for, on
// the values where a shortcut would go wrong: exact halves and sums a hair off a half.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "kernels/kernel_support.h"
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

}  // namespace
}  // namespace aviedit::kernel_detail
