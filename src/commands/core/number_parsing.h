#pragma once

#include <cstdint>
#include <string_view>

namespace aviedit {

// A whole number as the user types it: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, within the 32-bit signed range. Anything else
// throws NumberError "'TEXT' is not a valid integer value".
[[nodiscard]] std::int32_t ParseInteger(std::string_view text);

}  // namespace aviedit
