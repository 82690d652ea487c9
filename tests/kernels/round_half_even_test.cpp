/*
 * Checks rounding to the nearest integer, ties to even, for a long double and for a quotient of
 * two integers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/round_half_even.h"

namespace aviedit {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    long double x;
    std::int64_t expected;
  } cases[] = {{2.5L, 2},    {3.5L, 4},    {-2.5L, -2}, {-3.5L, -4},      {0.5L, 0}, {1.5L, 2},
               {2.4999L, 2}, {2.5001L, 3}, {-0.4L, 0},  {1016.55L, 1017}, {0.0L, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
  // 11.5 goes up to 12 but 10.5 down to 10, so neither truncation nor rounding halves up passes
  // both.
  EXPECT_EQ(RoundHalfEvenQuotient(23, 2), 12);
  EXPECT_EQ(RoundHalfEvenQuotient(21, 2), 10);
  EXPECT_EQ(RoundHalfEvenQuotient(-5, 2), -2);
  EXPECT_EQ(RoundHalfEvenQuotient(255, 4), 64);
  // 191.25 is no tie, so the nearer 191 wins although it is odd.
  EXPECT_EQ(RoundHalfEvenQuotient(765, 4), 191);
}

}  // namespace
}  // namespace aviedit
