#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/captions/subtitle_caption.h"
#include "commands/captions/subtitle_line.h"
#include "commands/captions/subtitle_text.h"

namespace aviedit::captions {

// A frame rate as a fraction, frames per second.
struct FrameRate {
  std::int64_t numerator = 25;
  std::int64_t denominator = 1;
};

// The two formats a subtitle file can have.
enum class SubtitleFormat { kMicroDvd, kSrt };

// A subtitle file, read once and held as its lines. Its text is SRT when LooksLikeSrt says
// so (the cues as ParseSrt reads them), and otherwise MicroDVD.
//
// MicroDVD, line by line: everything before the first "{" of the file is ignored; the
// first line is the rest of the line holding that "{", and every later line of the file
// is one more subtitle line. Lines end at CR, LF or CR LF; a character 26 ends the file.
// A line reads "{start}{end}text":
//   - it is split at its first "}{"; a line without one (a title, a blank line) is skipped;
//   - start is everything before the split, less an opening "{";
//   - end is everything between the split and the next "}"; when no "}" follows, end is
//     empty and the text is everything behind the split;
//   - the text is everything behind the "}" that closes end, braces and bars included.
// The text is decoded as DecodeSubtitleBytes says (a byte-order mark, the encoding asked
// for, UTF-8, Windows-1250); a file that is not text is refused.
// The frame-rate header: when the first subtitle line has start = end = 0 or 1 and its
// text is a number (blanks around it, up to 6 digits, optionally "." and up to 6 digits,
// above 0), it gives the rate the file was timed for and is no caption.
// A line covers frame n when start <= n <= end; the caption of a frame is the text of the
// first line, in file order, that covers it.
class SubtitleFile {
 public:
  SubtitleFile() = default;

  // `encoding` names the encoding of a file without a byte-order mark; empty for UTF-8 or
  // Windows-1250 by content. Throws Error for a file that is not text.
  [[nodiscard]] static SubtitleFile Parse(std::span<const std::uint8_t> bytes,
                                          const std::string& encoding = {});
  // Reads the whole file; a file that cannot be read throws its file error, one that is
  // not text or larger than 64 MiB an Error naming it.
  [[nodiscard]] static SubtitleFile Read(const std::string& path, const std::string& encoding = {});
  // Whether the encoding of the file at `path` is left to a guess (EncodingIsGuessed); false
  // for a file that cannot be read or is larger than 64 MiB, which Read refuses.
  [[nodiscard]] static bool EncodingIsGuessed(const std::string& path);

  [[nodiscard]] const std::vector<SubtitleLine>& lines() const { return lines_; }
  [[nodiscard]] SubtitleFormat format() const { return format_; }
  // The encoding the file was read in, and its lines (from 1) holding U+FFFD.
  [[nodiscard]] const std::string& encoding() const { return encoding_; }
  [[nodiscard]] const std::vector<std::int64_t>& replaced_lines() const { return replaced_lines_; }
  // The caption of frame n, empty when no line covers it.
  [[nodiscard]] const std::string& SubtitleForFrame(std::int64_t n) const;
  // The line whose caption frame n shows, none when no line covers it.
  [[nodiscard]] const SubtitleLine* LineForFrame(std::int64_t n) const;

  // The caption of a line as it is drawn: its lines and their styles.
  [[nodiscard]] std::vector<CaptionLine> CaptionLines(const SubtitleLine& line) const;

  // The rate of the frame-rate header, as a fraction and as written.
  [[nodiscard]] const std::optional<FrameRate>& header_rate() const { return header_rate_; }
  [[nodiscard]] const std::string& header_text() const { return header_text_; }
  // When the header names a rate other than `video`, moves every line to the frames of
  // `video` that show the same time and says true: a line covering frames s to e at rate R
  // covers the times s/R to (e+1)/R, and video frame n shows time n/V, so it covers the
  // frames from ceil(s x V/R) to ceil((e+1) x V/R) - 1, held within +-2^40.
  [[nodiscard]] bool ScaleTo(FrameRate video);

 private:
  [[nodiscard]] static SubtitleFile FromText(SubtitleText text);

  std::vector<SubtitleLine> lines_;
  SubtitleFormat format_ = SubtitleFormat::kMicroDvd;
  std::string encoding_;
  std::optional<FrameRate> header_rate_;
  std::string header_text_;
  std::vector<std::int64_t> replaced_lines_;
};

// The caption of frame n in the named file, read afresh.
[[nodiscard]] std::string SubtitleForFrame(std::int32_t n, const std::string& file_name);

// The value of a start or end field: leading blanks skipped, an optional "+" or "-", then
// decimal digits, or hexadecimal digits behind "$", "x" or "0x"; the digits count up to
// the first character that cannot continue the number, and a field without digits is 0.
// Values beyond +-2^40 stop there, so that a field too large for any frame number still
// compares as too large instead of wrapping round to a small number.
[[nodiscard]] std::int64_t SubtitleFieldValue(std::string_view field);

}  // namespace aviedit::captions
