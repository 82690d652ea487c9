/*
 * Builds a refusal from a lead text, a line break and one description per input, joined by a
 * semicolon; both descriptions come from the same helper, so the two formats read alike.
 */
#include "commands/core/mismatch.h"

namespace aviedit {
namespace {

std::string Describe(const std::string& name, const BitmapHeader& header) {
  return name + ": " + std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight) +
         ", " + PictureFormatText(header);
}

}  // namespace

std::string MismatchText(const std::string& text, const std::string& first_name,
                         const BitmapHeader& first, const std::string& second_name,
                         const BitmapHeader& second) {
  return text + "\n" + Describe(first_name, first) + "; " + Describe(second_name, second);
}

}  // namespace aviedit
