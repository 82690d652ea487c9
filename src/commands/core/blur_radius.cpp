/*
 * Throws Error, naming the value, for a radius below zero; zero passes.
 */
#include "commands/core/blur_radius.h"

#include <string>

#include "formats/errors.h"

namespace aviedit {

void RefuseNegativeBlurRadius(std::int32_t radius) {
  if (radius < 0) throw Error("The blur radius cannot be negative: " + std::to_string(radius));
}

}  // namespace aviedit
