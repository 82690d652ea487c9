/*
 * Holds ParseInteger to two tables: texts with the 32-bit value each must give, and texts it must
 * refuse with a NumberError that quotes them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/core/number_parsing.h"
#include "formats/errors.h"

namespace aviedit {
namespace {

using ::testing::Eq;
using ::testing::ThrowsMessage;

TEST(NumberParsing, TakesThePlatformsIntegerSyntax) {
  // A $ after the optional sign starts hexadecimal digits: $1F is 16 + 15 = 31.
  const struct {
    const char* text;
    std::int32_t value;
  } good[] = {{"5", 5},
              {"  42", 42},
              {"-7", -7},
              {"+8", 8},
              {"$1F", 31},
              {"-$10", -16},
              {"0", 0},
              {"2147483647", 2147483647},
              {"-2147483648", INT32_MIN},
              {"$7FFFFFFF", INT32_MAX},
              {"007", 7}};
  for (const auto& c : good) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
  // Blanks may lead but not follow, and a value one past either end of the 32-bit range is
  // refused, not wrapped.
  for (const char* text : {"", "abc", "5 ", "1.5", "2147483648", "-2147483649", "$", "-", "$G",
                           "0x10", "99999999999999999999"}) {
    EXPECT_THAT(
        [&] { (void)ParseInteger(text); },
        ThrowsMessage<NumberError>(Eq("'" + std::string(text) + "' is not a valid integer value")))
        << text;
  }
}

}  // namespace
}  // namespace aviedit
