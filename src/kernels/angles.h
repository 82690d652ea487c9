#pragma once

#include <numbers>

namespace aviedit {

// `degrees` in radians: the quotient by 180 and the product with pi formed in extended
// precision, the result held as a double.
[[nodiscard]] constexpr double DegreesToRadians(long double degrees) {
  return static_cast<double>(degrees / 180 * std::numbers::pi_v<long double>);
}

}  // namespace aviedit
