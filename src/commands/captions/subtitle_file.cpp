/*
 * Decodes subtitle bytes to text, parses them into lines with a start, an end and a caption, and
 * finds the line that covers a frame. Read and Parse both end in FromText, which picks the format
 * and sets a MicroDVD rate header apart from the captions. ScaleTo uses that header to move the
 * lines in place, so it has to run before frames are looked up by the video's numbering.
 */
#include "commands/captions/subtitle_file.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/captions/subtitle_srt.h"
#include "formats/binary_file.h"
#include "formats/errors.h"

namespace aviedit::captions {
namespace {

constexpr std::int64_t kFieldLimit = std::int64_t{1} << 40;
constexpr std::int64_t kLargestFile = std::int64_t{64} << 20;
// The rate a header text names, none when the text is not such a number.
std::optional<FrameRate> HeaderRate(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const auto digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // These limits keep the numerator below 10^12 and the denominator at most 10^6. "25." is refused
  // for its empty fraction.
  if (whole.empty() || whole.size() > 6 || fraction.size() > 6 || !digits(whole) ||
      !digits(fraction) || (dot != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  // Digits behind the dot extend the numerator and scale the denominator, so "23.976" becomes
  // exactly 23976/1000, unreduced.
  FrameRate rate{0, 1};
  for (const char c : whole) rate.numerator = rate.numerator * 10 + (c - '0');
  for (const char c : fraction) {
    rate.numerator = rate.numerator * 10 + (c - '0');
    rate.denominator *= 10;
  }
  // A zero rate would become the divisor in ScaledFrame.
  if (rate.numerator == 0) return std::nullopt;
  return rate;
}

__extension__ using Wide = __int128;

// floor(a / b) for b > 0.
Wide FloorDivide(Wide a, Wide b) {
  // Division truncates towards zero, so a negative inexact quotient is one too high: -7 / 2 gives
  // -3, corrected to -4.
  const Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The first video frame at or after subtitle frame f: ceil(f x video / file).
std::int64_t ScaledFrame(std::int64_t f, FrameRate file, FrameRate video) {
  const Wide numerator = Wide{f} * file.denominator * video.numerator;
  const Wide denominator = Wide{file.numerator} * video.denominator;
  // The ceiling is the negated floor of the negated value. Frame 100 from 23.976 to 25 is 2500000
  // / 23976, about 104.3, so 105.
  const Wide ceiling = -FloorDivide(-numerator, denominator);
  return static_cast<std::int64_t>(std::clamp<Wide>(ceiling, -kFieldLimit, kFieldLimit));
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  // Letters fail in base 10 here, as their values start at 10.
  return value < base ? value : -1;
}

}  // namespace

std::int64_t SubtitleFieldValue(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int base = 10;
  if (i < field.size() && (field[i] == '$' || field[i] == 'x' || field[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (i + 1 < field.size() && field[i] == '0' &&
             (field[i + 1] == 'x' || field[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  std::int64_t value = 0;
  for (; i < field.size(); ++i) {
    const int digit = DigitValue(field[i], base);
    if (digit < 0) break;
    // Capping at every digit keeps the product within 64 bits, and once at the limit the value
    // stays there however many digits follow.
    value = std::min(kFieldLimit, value * base + digit);
  }
  return negative ? -value : value;
}

SubtitleFile SubtitleFile::Parse(std::span<const std::uint8_t> bytes, const std::string& encoding) {
  return FromText(DecodeSubtitleBytes(bytes, encoding));
}

SubtitleFile SubtitleFile::FromText(SubtitleText decoded) {
  const std::string& text = decoded.utf8;
  SubtitleFile file;
  file.encoding_ = decoded.encoding;
  // Only the line list is moved out; text still refers to decoded.utf8.
  file.replaced_lines_ = std::move(decoded.replaced_lines);
  if (LooksLikeSrt(text)) {
    file.format_ = SubtitleFormat::kSrt;
    file.lines_ = ParseSrt(text);
    return file;
  }
  std::size_t at = text.find('{');
  if (at == std::string::npos) return file;
  ++at;  // the first line is the rest behind the file's first "{"
  while (at < text.size()) {
    const std::size_t line_end = LineEnd(text, at);
    const std::string_view line(text.data() + at, line_end - at);
    at = line_end + 1;
    if (line_end < text.size() && text[line_end] == '\r' && at < text.size() && text[at] == '\n') {
      ++at;
    }

    const std::size_t split = line.find("}{");
    if (split == std::string_view::npos) continue;
    std::string_view start = line.substr(0, split);
    // The first line lost its brace before the loop, later ones still carry theirs. "{1}{25}Hi"
    // yields 1, 25 and "Hi" either way.
    if (!line.empty() && line.front() == '{') start.remove_prefix(1);
    const std::string_view rest = line.substr(split + 2);
    const std::size_t close = rest.find('}');
    // Stays empty when no "}" follows, which SubtitleFieldValue reads as 0.
    std::string_view end;
    std::string_view caption = rest;
    if (close != std::string_view::npos) {
      end = rest.substr(0, close);
      caption = rest.substr(close + 1);
    }
    file.lines_.push_back(
        {SubtitleFieldValue(start), SubtitleFieldValue(end), std::string(caption)});
  }
  if (!file.lines_.empty()) {
    const SubtitleLine& first = file.lines_.front();
    if (first.start == first.end && (first.start == 0 || first.start == 1)) {
      file.header_rate_ = HeaderRate(first.text);
      if (file.header_rate_) {
        // Copied before the erase, which invalidates the reference first.
        file.header_text_ = first.text;
        file.lines_.erase(file.lines_.begin());
      }
    }
  }
  return file;
}

SubtitleFile SubtitleFile::Read(const std::string& path, const std::string& encoding) {
  BinaryFile file(path, BinaryFile::Mode::kRead);
  // Checked before the buffer is allocated, so the size limit also bounds the memory taken.
  if (file.Size() > kLargestFile) {
    throw Error("The subtitle file is larger than 64 MiB: " + path);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  file.Read(std::span<std::uint8_t>(bytes));
  // Covers only decoding and parsing, so errors from opening or reading the file keep their own
  // message.
  try {
    SubtitleText text = DecodeSubtitleBytes(bytes, encoding);
    // Swapping with a temporary releases the memory, which clear() need not do.
    std::vector<std::uint8_t>().swap(bytes);  // the bytes go before the lines are made
    return FromText(std::move(text));
  } catch (const Error& error) {
    throw Error(std::string(error.what()) + ": " + path);
  }
}

bool SubtitleFile::EncodingIsGuessed(const std::string& path) {
  try {
    BinaryFile file(path, BinaryFile::Mode::kRead);
    if (file.Size() > kLargestFile) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.Read(std::span<std::uint8_t>(bytes));
    // Qualified because the member of the same name hides the free function.
    return captions::EncodingIsGuessed(bytes);
  } catch (const Error&) {
    return false;  // the work says why it cannot be read
  }
}

const SubtitleLine* SubtitleFile::LineForFrame(std::int64_t n) const {
  // Lines need not be sorted and may overlap, so the search runs in file order and the first match
  // wins. A line whose end lies before its start covers no frame.
  for (const SubtitleLine& line : lines_) {
    if (line.start <= n && n <= line.end) return &line;
  }
  return nullptr;
}

const std::string& SubtitleFile::SubtitleForFrame(std::int64_t n) const {
  // Static, so the returned reference outlives the call.
  static const std::string kNoCaption;
  const SubtitleLine* line = LineForFrame(n);
  return line ? line->text : kNoCaption;
}

std::vector<CaptionLine> SubtitleFile::CaptionLines(const SubtitleLine& line) const {
  return format_ == SubtitleFormat::kSrt ? SrtCaption(line.text) : MicroDvdCaption(line.text);
}

// The header rate is kept after scaling, so a second call with the same differing rate would move
// the lines again.
bool SubtitleFile::ScaleTo(FrameRate video) {
  if (!header_rate_) return false;
  const FrameRate file = *header_rate_;
  // Cross-multiplying compares unreduced fractions exactly: 25000/1000 equals 25/1.
  if (Wide{file.numerator} * video.denominator == Wide{video.numerator} * file.denominator) {
    return false;
  }
  for (SubtitleLine& line : lines_) {
    line.start = ScaledFrame(line.start, file, video);
    line.end = ScaledFrame(std::min(line.end, kFieldLimit - 1) + 1, file, video) - 1;
  }
  return true;
}

std::string SubtitleForFrame(std::int32_t n, const std::string& file_name) {
  // Reads and parses the whole file on each call and applies no rate scaling. The caption is
  // returned as a copy because the SubtitleFile is a temporary.
  return SubtitleFile::Read(file_name).SubtitleForFrame(n);
}

}  // namespace aviedit::captions
