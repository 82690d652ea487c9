#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace aviedit::cli {

// A whole number as the window reads it (an optional sign, then decimal digits or "$" and
// hexadecimal digits, within the 32-bit signed range), with "0x" as a second way to write
// "$". Leading zeros are decimal. Nothing when the text is not such a number.
[[nodiscard]] std::optional<std::int32_t> ReadWholeNumber(std::string_view text);

// The check every numeric option and argument carries: it turns what was given into plain
// decimal digits for the option's variable, or makes it a usage error that names the option.
[[nodiscard]] const CLI::Validator& WholeNumber();

}  // namespace aviedit::cli
