#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aviedit::captions {

// One line of a subtitle file: the frames it covers, start to end inclusive, and its
// caption as UTF-8.
struct SubtitleLine {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
  bool operator==(const SubtitleLine&) const = default;
};

// A subtitle file, read once and held as its lines.
//
// The format, line by line: everything before the first "{" of the file is ignored; the
// first line is the rest of the line holding that "{", and every later line of the file
// is one more subtitle line. Lines end at CR, LF or CR LF; a character 26 ends the file.
// A line reads "{start}{end}text":
//   - it is split at its first "}{"; a line without one (a title, a blank line) is skipped;
//   - start is everything before the split, less an opening "{";
//   - end is everything between the split and the next "}"; when no "}" follows, end is
//     empty and the text is everything behind the split;
//   - the text is everything behind the "}" that closes end, braces and bars included.
// The text is read as UTF-8 when the whole file is valid UTF-8, otherwise as Windows-1250.
// A line covers frame n when start <= n <= end; the caption of a frame is the text of the
// first line, in file order, that covers it.
class SubtitleFile {
 public:
  SubtitleFile() = default;

  [[nodiscard]] static SubtitleFile Parse(std::span<const std::uint8_t> bytes);
  // Reads the whole file; a file that cannot be read throws its file error.
  [[nodiscard]] static SubtitleFile Read(const std::string& path);

  [[nodiscard]] const std::vector<SubtitleLine>& lines() const { return lines_; }
  // The caption of frame n, empty when no line covers it.
  [[nodiscard]] const std::string& SubtitleForFrame(std::int64_t n) const;

 private:
  std::vector<SubtitleLine> lines_;
};

// The caption of frame n in the named file, read afresh.
[[nodiscard]] std::string SubtitleForFrame(std::int32_t n, const std::string& file_name);

// The value of a start or end field: leading blanks skipped, an optional "+" or "-", then
// decimal digits, or hexadecimal digits behind "$", "x" or "0x"; the digits count up to
// the first character that cannot continue the number, and a field without digits is 0.
// Values beyond +-2^40 stop there, so that a field too large for any frame number still
// compares as too large instead of wrapping round to a small number.
[[nodiscard]] std::int64_t SubtitleFieldValue(std::string_view field);

// The bytes as UTF-8: themselves when they are valid UTF-8, otherwise read as Windows-1250
// (its five unassigned bytes become U+FFFD).
[[nodiscard]] std::string SubtitleTextToUtf8(std::string_view bytes);

}  // namespace aviedit::captions
