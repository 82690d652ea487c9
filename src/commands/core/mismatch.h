#pragma once

#include <string>

#include "formats/bitmap_header.h"

namespace aviedit {

// A refusal of two inputs that cannot be combined: `text`, then a line with each input's
// name and picture format ("a.avi: 320 x 240, 24-bit; b.avi: 320 x 200, 24-bit"), so the
// user sees which side differs.
[[nodiscard]] std::string MismatchText(const std::string& text, const std::string& first_name,
                                       const BitmapHeader& first, const std::string& second_name,
                                       const BitmapHeader& second);

}  // namespace aviedit
