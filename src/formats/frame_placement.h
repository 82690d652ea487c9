#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/avi_headers.h"

// Where the frame chunks that an index lists may lie: each inside a movi list, behind the
// one before it (so that no two overlap and none is listed twice), and clear of the index
// chunks. A frame that breaks this makes the index damaged: it never becomes a place that an
// in-place effect writes to.

namespace aviedit {

// Bytes from `begin` to one before `end` of the file.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

class FramePlacement {
 public:
  FramePlacement(std::vector<MoviRange> movies, std::vector<ByteRange> reserved);

  // Takes the next frame chunk (frame number `taken_`), its header at `header` and its data ending
  // at `end`; gives what is wrong with where it lies, or nothing when it may lie there.
  [[nodiscard]] std::optional<std::string> Take(std::int64_t header, std::int64_t end);

 private:
  std::vector<MoviRange> movies_;
  std::vector<ByteRange> reserved_;
  std::int64_t last_end_ = 0;
  std::size_t taken_ = 0;  // the number of the next frame
};

}  // namespace aviedit
