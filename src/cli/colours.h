#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "drawing/drawing_surface.h"

namespace aviedit::cli {

// A colour as every colour option takes it: RRGGBB or #RRGGBB in hexadecimal, or R,G,B
// with each part a whole number from 0 to 255. Nothing when the text is none of these.
[[nodiscard]] std::optional<Rgb> ReadColour(const std::string& text);

// The check every colour option carries: a text that is no colour is a usage error.
[[nodiscard]] const CLI::Validator& Colour();

}  // namespace aviedit::cli
