#pragma once

#include <cstdint>

namespace aviedit {

// The frames an output length in seconds asks for, at the rate every output declares;
// a negative length is refused.
[[nodiscard]] std::int64_t OutputLengthFrames(std::int64_t seconds);

}  // namespace aviedit
