/*
 * Turns typed text into a 32-bit integer in one pass: blanks, sign, base, digits, then the range
 * check, with each failure throwing the same error that quotes the whole text.
 */
#include "commands/core/number_parsing.h"

#include <string>

#include "formats/errors.h"

namespace aviedit {

std::int32_t ParseInteger(std::string_view text) {
  const auto fail = [&]() -> std::int32_t {
    throw NumberError("'" + std::string(text) + "' is not a valid integer value");
  };
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign comes before the "$", so "-$10" gives -16, while "$-10" fails at the minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return fail();
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return fail();
    }
    value = value * base + digit;
    // Stopping here keeps the 64-bit value from overflowing on long input. 2^31 itself passes, so
    // that "-2147483648" can be accepted below.
    if (value > std::int64_t{1} << 31) return fail();
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return fail();
  return static_cast<std::int32_t>(value);
}

}  // namespace aviedit
