#include "commands/core/output_length.h"

#include <limits>
#include <string>

#include "formats/avi_writer.h"
#include "formats/errors.h"

namespace aviedit {

std::int64_t OutputLengthFrames(std::int64_t seconds) {
  if (seconds < 0) {
    throw Error("The output length cannot be negative: " + std::to_string(seconds) + " seconds");
  }
  // A length too long for any video saturates instead of wrapping round.
  constexpr std::int64_t kLongest =
      std::numeric_limits<std::int64_t>::max() / kOutputFramesPerSecond;
  return seconds > kLongest ? std::numeric_limits<std::int64_t>::max()
                            : seconds * kOutputFramesPerSecond;
}

}  // namespace aviedit
