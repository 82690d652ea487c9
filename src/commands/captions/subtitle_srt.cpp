/*
 * Turns SubRip text into frame-ranged subtitle lines and, as a separate step, one cue's text into
 * styled caption lines. ParseSrt tries each line as a timing line and gathers the lines that
 * follow as the cue's text, tags and all. SrtCaption reads such a text with one OpenTags carried
 * from line to line, so a tag left open styles the lines after it. Times go through Stamp wherever
 * they are read; malformed input gives none, is skipped or stays as text.
 */
#include "commands/captions/subtitle_srt.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace aviedit::captions {
namespace {

constexpr std::int64_t kMillisecondsPerFrame = 40;  // 25 frames a second
// Caps digit runs and finished stamps, so the arithmetic in Stamp cannot overflow: 2^40 hours
// times 3,600,000 is about 4.0e18, still below the 9.2e18 an int64 holds.
constexpr std::int64_t kLongestStamp = std::int64_t{1} << 40;

// The text's lines, split at CR, LF or CR LF.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty text gives one empty line, and a
  // break at the very end gives an empty last line.
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = LineEnd(text, at);
    lines.push_back(text.substr(at, end - at));
    if (end == text.size()) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

bool IsBlank(std::string_view line) { return Trimmed(line).empty(); }

bool IsNumber(std::string_view line) {
  line = Trimmed(line);
  return !line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits at s[at], at most `most` of them (0: any number, saturating); none read
// gives nothing.
std::optional<std::int64_t> Digits(std::string_view s, std::size_t& at, std::size_t most) {
  std::int64_t value = 0;
  std::size_t count = 0;
  while (at < s.size() && IsDigit(s[at]) && (most == 0 || count < most)) {
    // Capping at each step keeps value * 10 in range however long the digit run is.
    value = std::min(kLongestStamp, value * 10 + (s[at] - '0'));
    ++at;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return value;
}

struct Timing {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Reads a stamp at s[at] and moves `at` behind it.
std::optional<std::int64_t> Stamp(std::string_view s, std::size_t& at) {
  const std::optional<std::int64_t> hours = Digits(s, at, 0);
  if (!hours || at >= s.size() || s[at++] != ':') return std::nullopt;
  // Two digits at most, so a third fails the colon test; values above 59 pass and carry over,
  // 0:75:00,0 being 4,500,000 ms.
  const std::optional<std::int64_t> minutes = Digits(s, at, 2);
  if (!minutes || at >= s.size() || s[at++] != ':') return std::nullopt;
  const std::optional<std::int64_t> seconds = Digits(s, at, 2);
  if (!seconds || at >= s.size() || (s[at] != ',' && s[at] != '.')) return std::nullopt;
  ++at;
  // The digits behind the comma are a fraction of a second; the first three count.
  std::int64_t milliseconds = 0;
  std::size_t count = 0;
  for (; at < s.size() && IsDigit(s[at]); ++at, ++count) {
    if (count < 3) milliseconds = milliseconds * 10 + (s[at] - '0');
  }
  if (count == 0) return std::nullopt;
  // Pads a short fraction to milliseconds: ",5" is 500 and ",05" is 50, while ",1234" was cut to
  // 123 above.
  for (; count < 3; ++count) milliseconds *= 10;
  const std::int64_t total = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + milliseconds;
  return std::min(kLongestStamp, total);
}

std::optional<Timing> TimingLine(std::string_view line) {
  line = Trimmed(line);
  std::size_t at = 0;
  const std::optional<std::int64_t> start = Stamp(line, at);
  if (!start) return std::nullopt;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (line.compare(at, 3, "-->") != 0) return std::nullopt;
  at += 3;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::optional<std::int64_t> end = Stamp(line, at);
  if (!end) return std::nullopt;
  return Timing{*start, *end};
}

// ceil(milliseconds / 40), never negative here.
std::int64_t FirstFrameAt(std::int64_t milliseconds) {
  // Rounding up gives the first frame whose time is not before the stamp: 1000 ms is frame 25,
  // 1001 ms is frame 26.
  return (milliseconds + kMillisecondsPerFrame - 1) / kMillisecondsPerFrame;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower needs values of unsigned char; passing a negative char, as UTF-8 bytes can be, would
  // be undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The colour of a font tag's attributes, none when it names none as #RRGGBB.
std::optional<CaptionColour> FontColour(std::string_view attributes) {
  const std::string lower = Lower(attributes);
  const std::size_t key = lower.find("color");
  if (key == std::string::npos) return std::nullopt;
  std::size_t at = lower.find('=', key);
  if (at == std::string::npos) return std::nullopt;
  ++at;
  while (at < lower.size() && (lower[at] == ' ' || lower[at] == '"' || lower[at] == '\'')) ++at;
  if (at < lower.size() && lower[at] == '#') ++at;
  if (lower.size() - at < 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (std::size_t k = at; k < at + 6; ++k) {
    const char c = lower[k];
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    // The text is already lower case, so a to f are the only letters left here; ff8000 gives the
    // bytes 255, 128, 0.
    rgb = rgb * 16 + static_cast<std::uint32_t>(IsDigit(c) ? c - '0' : c - 'a' + 10);
  }
  return CaptionColour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb)};
}

// What is open while a cue's text is read.
struct OpenTags {
  int italic = 0, bold = 0, underline = 0, strikeout = 0;
  // One entry for each open font tag, empty when it gave no readable colour, so that a closing tag
  // takes off its own opener.
  std::vector<std::optional<CaptionColour>> fonts;
  bool colour_unread = false;  // a font tag named a colour that cannot be read
  [[nodiscard]] std::optional<CaptionColour> colour() const {
    // From the innermost tag outwards: a font tag without a colour leaves the outer one in force.
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
      if (*font) return *font;
    }
    return std::nullopt;
  }
  // Adds to the style and never takes away, so a tag closed in mid-line still styles its whole
  // line; the first colour a line gets stays.
  void StyleLine(CaptionStyle& style) const {
    style.italic = style.italic || italic > 0;
    style.bold = style.bold || bold > 0;
    style.underline = style.underline || underline > 0;
    style.strikeout = style.strikeout || strikeout > 0;
    if (!style.colour) style.colour = colour();
    style.colour_unread = style.colour_unread || colour_unread;
  }
};

// Applies the tag "<...>" whose inside is `tag`; false when it is no tag we know, so that
// it stays text.
bool ApplyTag(std::string_view tag, OpenTags& open) {
  const bool closing = !tag.empty() && tag.front() == '/';
  if (closing) tag.remove_prefix(1);
  const std::string name = Lower(tag.substr(0, tag.find_first_of(" \t")));
  // Stops at zero, so a stray closing tag does not cancel a later opening one.
  const auto step = [closing](int& count) { count = closing ? std::max(0, count - 1) : count + 1; };
  if (name == "i") {
    step(open.italic);
  } else if (name == "b") {
    step(open.bold);
  } else if (name == "u") {
    step(open.underline);
  } else if (name == "s") {
    step(open.strikeout);
  } else if (name == "font") {
    if (closing) {
      if (!open.fonts.empty()) open.fonts.pop_back();
    } else {
      const std::string_view attributes = tag.substr(4);
      open.fonts.push_back(FontColour(attributes));
      // Tells a tag that names no colour from one whose colour is not six hex digits, such as
      // color="red".
      if (!open.fonts.back() && Lower(attributes).find("color") != std::string::npos) {
        open.colour_unread = true;
      }
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> SrtMilliseconds(std::string_view stamp) {
  std::size_t at = 0;
  const std::optional<std::int64_t> value = Stamp(stamp, at);
  // The stamp must fill the text: trailing characters, even a blank, give none.
  if (!value || at != stamp.size()) return std::nullopt;
  return value;
}

bool LooksLikeSrt(std::string_view text) {
  // The lines one by one, as far as they are needed.
  std::size_t at = 0;
  bool more = true;
  const auto next = [&]() {
    const std::size_t end = LineEnd(text, at);
    const std::string_view line = text.substr(at, end - at);
    // Once the last line is read, `at` lies beyond the text, so `more` must be tested before
    // another call.
    more = end < text.size();
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return line;
  };
  std::string_view line = next();
  while (more && IsBlank(line)) line = next();
  if (IsNumber(line)) {
    if (!more) return false;
    line = next();
  }
  return TimingLine(line).has_value();
}

std::vector<SubtitleLine> ParseSrt(std::string_view text) {
  std::vector<SubtitleLine> cues;
  bool in_cue = false;
  std::vector<std::string_view> cue_lines;
  const auto finish = [&] {
    if (!in_cue) return;
    std::string joined;
    for (std::size_t k = 0; k < cue_lines.size(); ++k) {
      if (k > 0) joined += '\n';
      joined.append(cue_lines[k]);
    }
    cues.back().text = std::move(joined);
    cue_lines.clear();
    in_cue = false;
  };
  for (const std::string_view line : Lines(text)) {
    if (const std::optional<Timing> timing = TimingLine(line)) {
      // A number right above a timing line is the next cue's number, even without the
      // blank line that should stand between the cues.
      if (in_cue && !cue_lines.empty() && IsNumber(cue_lines.back())) cue_lines.pop_back();
      // Must come before the push below, since finish writes the text into cues.back().
      finish();
      // 1000 to 2000 ms gives frames 25 to 49. A cue between two frame times, such as 1 to 39 ms,
      // gives 1 to 0 and covers none.
      cues.push_back({FirstFrameAt(timing->start), FirstFrameAt(timing->end) - 1, {}});
      in_cue = true;
    } else if (in_cue && IsBlank(line)) {
      // Lines after this are dropped until the next timing line, which is how the number lines go.
      finish();
    } else if (in_cue) {
      cue_lines.push_back(line);
    }
  }
  finish();
  return cues;
}

std::vector<CaptionLine> SrtCaption(std::string_view text) {
  std::vector<CaptionLine> lines;
  OpenTags open;
  for (const std::string_view raw : Lines(text)) {
    CaptionLine line;
    // Takes over what earlier lines left open, before any tag of this line is read.
    open.StyleLine(line.style);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '<') {
        const std::size_t close = raw.find('>', i + 1);
        // An unknown tag, or an opening bracket that is never closed, falls through and is kept as
        // text.
        if (close != std::string_view::npos && ApplyTag(raw.substr(i + 1, close - i - 1), open)) {
          open.StyleLine(line.style);
          i = close;
          continue;
        }
      } else if (raw.compare(i, 2, "{\\") == 0) {
        const std::size_t close = raw.find('}', i + 2);
        if (close != std::string_view::npos) {
          i = close;
          continue;
        }
      }
      line.text += raw[i];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace aviedit::captions
