/*
 * Reads whole numbers given on the command line: a "0x" prefix is respelled as "$" and the text
 * then goes to ParseInteger, whose NumberError becomes an empty result. The CLI11 validator builds
 * on that reading and rewrites the argument in place.
 */
#include "cli/whole_numbers.h"

#include <string>

#include "commands/core/number_parsing.h"
#include "formats/errors.h"

namespace aviedit::cli {

std::optional<std::int32_t> ReadWholeNumber(std::string_view text) {
  std::string window_text(text);
  // "0x" after the blanks and the sign is the command line's spelling of "$".
  std::size_t at = window_text.find_first_not_of(" \t");
  if (at != std::string::npos && (window_text[at] == '+' || window_text[at] == '-')) ++at;
  // Only the prefix changes: "-0x1F" becomes "-$1F". After a lone sign `at` equals the size, which
  // compare accepts as an empty rest.
  if (at != std::string::npos && window_text.compare(at, 2, "0x") == 0) {
    window_text.replace(at, 2, "$");
  } else if (at != std::string::npos && window_text.compare(at, 2, "0X") == 0) {
    window_text.replace(at, 2, "$");
  }
  try {
    return ParseInteger(window_text);
  } catch (const NumberError&) {
    return std::nullopt;
  }
}

const CLI::Validator& WholeNumber() {
  static const CLI::Validator validator(
      [](std::string& text) {
        const std::optional<std::int32_t> value = ReadWholeNumber(text);
        if (!value) {
          return "'" + text +
                 "' is not a whole number from -2147483648 to 2147483647 (decimal, or "
                 "hexadecimal after $ or 0x)";
        }
        // An empty string tells CLI11 the check passed; "$10" goes on as "16".
        text = std::to_string(*value);
        return std::string();
      },
      "INT");
  return validator;
}

}  // namespace aviedit::cli
