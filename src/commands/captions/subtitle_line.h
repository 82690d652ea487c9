#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace aviedit::captions {

// One line of a subtitle file: the frames it covers, start to end inclusive, and its
// caption as UTF-8, in the file's own form (tags and line breaks included).
struct SubtitleLine {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
  bool operator==(const SubtitleLine&) const = default;
};

// Where the line starting at `at` ends: the first CR or LF from there, or the text's end.
[[nodiscard]] inline std::size_t LineEnd(std::string_view text, std::size_t at) {
  const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                [](char c) { return c == '\r' || c == '\n'; });
  return static_cast<std::size_t>(end - text.begin());
}

}  // namespace aviedit::captions
