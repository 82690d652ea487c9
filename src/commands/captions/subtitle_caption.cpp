/*
 * Splits a MicroDVD caption at its bars and scans each part once, copying the text between tags
 * and applying each tag's value to a style. Lower-case tags go to the line being scanned, capitals
 * to one shared style. That shared style is merged in after the last part, so a capital tag in the
 * last line still reaches the first.
 */
#include "commands/captions/subtitle_caption.h"

#include <cctype>

namespace aviedit::captions {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The colour of "$BBGGRR" ("$" optional, any case), none when it is not one.
std::optional<CaptionColour> ParseBgr(std::string_view value) {
  if (!value.empty() && value.front() == '$') value.remove_prefix(1);
  if (value.size() != 6) return std::nullopt;
  std::uint32_t bgr = 0;
  for (const char c : value) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // Six digits fill exactly 24 bits with red lowest: "$FF8000" gives blue 255, green 128, red 0.
    bgr = bgr * 16 + static_cast<std::uint32_t>(digit);
  }
  return CaptionColour{static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
                       static_cast<std::uint8_t>(bgr >> 16)};
}

// Flags are only ever set, so repeated tags add up. A later readable colour replaces an earlier
// one, while an unreadable one leaves it in place and sets the mark.
void Apply(char letter, std::string_view value, CaptionStyle& style) {
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (kind == 'y') {
    for (const char c : value) {
      switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'i':
          style.italic = true;
          break;
        case 'b':
          style.bold = true;
          break;
        case 'u':
          style.underline = true;
          break;
        case 's':
          style.strikeout = true;
          break;
        default:
          break;
      }
    }
  } else if (kind == 'c') {
    if (const std::optional<CaptionColour> colour = ParseBgr(value)) {
      style.colour = colour;
    } else {
      style.colour_unread = true;
    }
  }
}

// Merges what a capital tag set into a line's own style.
void Merge(const CaptionStyle& from, CaptionStyle& into) {
  into.italic = into.italic || from.italic;
  into.bold = into.bold || from.bold;
  into.underline = into.underline || from.underline;
  into.strikeout = into.strikeout || from.strikeout;
  // The line's own colour wins over the capital tag's.
  if (!into.colour) into.colour = from.colour;
  into.colour_unread = into.colour_unread || from.colour_unread;
}

}  // namespace

std::vector<CaptionLine> MicroDvdCaption(std::string_view text) {
  std::vector<CaptionLine> lines;
  CaptionStyle every_line;
  std::size_t at = 0;
  while (true) {
    // The minimum turns "not found" into the text's end, which the exit test below relies on.
    // Empty text gives one empty line, and "a|" gives "a" and an empty line.
    const std::size_t bar = std::min(text.size(), text.find('|', at));
    const std::string_view part = text.substr(at, bar - at);
    CaptionLine line;
    std::size_t kept = 0;  // where the text not yet copied starts
    for (std::size_t i = part.find('{'); i < part.size(); i = part.find('{', i + 1)) {
      if (i + 2 >= part.size() || !IsLetter(part[i + 1]) || part[i + 2] != ':') continue;
      const std::size_t close = part.find('}', i + 3);
      // With no "}" left, no later tag can close either, so the rest stays as text.
      if (close == std::string_view::npos) break;
      const std::string_view value = part.substr(i + 3, close - i - 3);
      // This brace is plain text, but the inner one may still open a tag: "{y:{y:i}a" becomes
      // "{y:a" in italics.
      if (value.find('{') != std::string_view::npos) continue;
      const bool capital = std::isupper(static_cast<unsigned char>(part[i + 1])) != 0;
      Apply(part[i + 1], value, capital ? every_line : line.style);
      line.text.append(part.substr(kept, i - kept));
      kept = close + 1;
      i = close;
    }
    line.text.append(part.substr(kept));
    lines.push_back(std::move(line));
    if (bar == text.size()) break;
    at = bar + 1;
  }
  for (CaptionLine& line : lines) Merge(every_line, line.style);
  return lines;
}

}  // namespace aviedit::captions
