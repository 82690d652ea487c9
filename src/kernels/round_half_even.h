#pragma once

#include <cmath>
#include <cstdint>

namespace aviedit {

// x rounded to the nearest integer, an exact half to the even neighbour (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2). Does not depend on the floating-point rounding mode.
inline std::int64_t RoundHalfEven(long double x) {
  const long double floor = std::floor(x);
  const long double fraction = x - floor;  // exact
  const auto whole = static_cast<std::int64_t>(floor);
  if (fraction > 0.5L) return whole + 1;
  if (fraction < 0.5L) return whole;
  return (whole % 2 == 0) ? whole : whole + 1;
}

// numerator / denominator rounded as the exact fraction it is, halves to even;
// denominator above 0.
constexpr std::int64_t RoundHalfEvenQuotient(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t q = numerator / denominator;
  std::int64_t r = numerator % denominator;
  if (r < 0) {
    r += denominator;
    --q;
  }
  const std::int64_t twice = 2 * r;
  if (twice > denominator || (twice == denominator && (q % 2 != 0))) ++q;
  return q;
}

}  // namespace aviedit
