/*
 * Reads a colour from the command line in either of two notations, chosen by whether the text
 * holds a comma. Text that fits neither gives nothing, which the Colour validator turns into a
 * parse error.
 */
#include "cli/colours.h"

#include <cctype>
#include <cstdint>

namespace aviedit::cli {
namespace {

// RRGGBB, a leading "#" allowed.
[[nodiscard]] std::optional<Rgb> ReadHexColour(std::string text) {
  if (!text.empty() && text.front() == '#') text.erase(0, 1);
  if (text.size() != 6) return std::nullopt;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // The length and digit checks above mean that stoul cannot throw here. For "FF8000" the shifts
  // and narrowing leave 255, 128 and 0.
  const unsigned long value = std::stoul(text, nullptr, 16);
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)};
}

// "R,G,B" with each part a whole number from 0 to 255.
[[nodiscard]] std::optional<Rgb> ReadPartsColour(const std::string& text) {
  int parts[3];
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // The last part runs to the end of the text, so in "1,2,3,4" it is "3,4" and the digit check
    // refuses its comma.
    const std::size_t end = i < 2 ? text.find(',', at) : text.size();
    if (end == std::string::npos || end <= at || end - at > 3) return std::nullopt;
    int value = 0;
    for (std::size_t k = at; k < end; ++k) {
      if (text[k] < '0' || text[k] > '9') return std::nullopt;
      value = value * 10 + (text[k] - '0');
    }
    if (value > 255) return std::nullopt;
    parts[i] = value;
    at = end + 1;
  }
  return Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
             static_cast<std::uint8_t>(parts[2])};
}

}  // namespace

std::optional<Rgb> ReadColour(const std::string& text) {
  if (text.find(',') != std::string::npos) return ReadPartsColour(text);
  return ReadHexColour(text);
}

const CLI::Validator& Colour() {
  static const CLI::Validator validator(
      [](std::string& text) {
        // To CLI11 an empty string means the value is accepted.
        return ReadColour(text) ? std::string()
                                : "'" + text + "' is not a colour (RRGGBB, #RRGGBB or R,G,B)";
      },
      "COLOUR");
  return validator;
}

}  // namespace aviedit::cli
