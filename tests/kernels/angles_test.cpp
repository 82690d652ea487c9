#include <gtest/gtest.h>

#include <numbers>

#include "kernels/angles.h"

namespace aviedit {
namespace {

// The turns of the rotations are formed in extended precision and only then held as a
// double. At these angles a double quotient, or a double product, lands one bit away.
TEST(DegreesToRadians, FormsTheQuotientAndProductInExtendedPrecision) {
  const struct {
    long double degrees;
    double radians;
  } cases[] = {{15, 0x1.0c152382d7366p-2}, {30, 0x1.0c152382d7366p-1},
               {57, 0x1.fd5b5d123280ep-1}, {-996, -0x1.1622bb3e25aedp+4},
               {90, std::numbers::pi / 2}, {0, 0.0},
               {180, std::numbers::pi},    {-45, -std::numbers::pi / 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(DegreesToRadians(c.degrees), c.radians) << static_cast<double>(c.degrees);
  }
}

}  // namespace
}  // namespace aviedit
