#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "commands/captions/subtitle_caption.h"
#include "commands/captions/subtitle_line.h"

namespace aviedit::captions {

// SubRip (SRT) files, as UTF-8 text. A cue is a timing line "H:MM:SS,mmm --> H:MM:SS,mmm"
// ("." also separates the milliseconds; what follows the end time is ignored), the text
// lines behind it up to a blank line or the next timing line, and usually a number line in
// front, which is skipped. Lines end at CR, LF or CR LF.

// Whether the text is an SRT file: its first line that is not blank is a timing line, or a
// number with a timing line behind it.
[[nodiscard]] bool LooksLikeSrt(std::string_view text);

// The cues as subtitle lines, in file order, their text lines joined by LF. Times map to
// frames at 25 frames a second: a cue covers frame n when start <= n / 25 < end, so it
// covers frames ceil(start / 40 ms) to ceil(end / 40 ms) - 1.
[[nodiscard]] std::vector<SubtitleLine> ParseSrt(std::string_view text);

// The milliseconds a timing stamp "H:MM:SS,mmm" gives, none when it is not one.
[[nodiscard]] std::optional<std::int64_t> SrtMilliseconds(std::string_view stamp);

// A cue's text as caption lines, one for each text line. <i>, <b>, <u>, <s> and
// <font color="#RRGGBB"> (any case) style the lines they are open on, from the line that
// opens them to the line that closes them; they and "{\...}" override blocks are removed.
[[nodiscard]] std::vector<CaptionLine> SrtCaption(std::string_view text);

}  // namespace aviedit::captions
