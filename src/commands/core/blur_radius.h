#pragma once

#include <cstdint>

namespace aviedit {

// Refuses a negative blur radius, before any file is read: the box filter takes radii from 0.
void RefuseNegativeBlurRadius(std::int32_t radius);

}  // namespace aviedit
