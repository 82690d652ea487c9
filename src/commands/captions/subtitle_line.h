#pragma once

#include <cstdint>
#include <string>

namespace aviedit::captions {

// One line of a subtitle file: the frames it covers, start to end inclusive, and its
// caption as UTF-8, in the file's own form (tags and line breaks included).
struct SubtitleLine {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
  bool operator==(const SubtitleLine&) const = default;
};

}  // namespace aviedit::captions
