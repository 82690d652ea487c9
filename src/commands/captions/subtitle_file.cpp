#include "commands/captions/subtitle_file.h"

#include <algorithm>
#include <array>

#include "formats/binary_file.h"

namespace aviedit::captions {
namespace {

constexpr std::int64_t kFieldLimit = std::int64_t{1} << 40;
constexpr char kEndOfFile = 26;

// Windows-1250 bytes 0x80 to 0xFF as code points; 0xFFFD where the code page has none.
constexpr std::array<char16_t, 128> kWindows1250 = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (s.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return false;
    }
    i += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char16_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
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
  return value < base ? value : -1;
}

}  // namespace

std::string SubtitleTextToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, b < 0x80 ? char16_t{b} : kWindows1250[b - 0x80]);
  }
  return out;
}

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
    value = std::min(kFieldLimit, value * base + digit);
  }
  return negative ? -value : value;
}

SubtitleFile SubtitleFile::Parse(std::span<const std::uint8_t> bytes) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  raw = raw.substr(0, std::min(raw.size(), raw.find(kEndOfFile)));
  const std::string text = SubtitleTextToUtf8(raw);

  SubtitleFile file;
  std::size_t at = text.find('{');
  if (at == std::string::npos) return file;
  ++at;  // the first line is the rest behind the file's first "{"
  while (at < text.size()) {
    const std::size_t line_end = std::min(text.size(), text.find_first_of("\r\n", at));
    const std::string_view line(text.data() + at, line_end - at);
    at = line_end + 1;
    if (line_end < text.size() && text[line_end] == '\r' && at < text.size() && text[at] == '\n') {
      ++at;
    }

    const std::size_t split = line.find("}{");
    if (split == std::string_view::npos) continue;
    std::string_view start = line.substr(0, split);
    if (!line.empty() && line.front() == '{') start.remove_prefix(1);
    const std::string_view rest = line.substr(split + 2);
    const std::size_t close = rest.find('}');
    std::string_view end;
    std::string_view caption = rest;
    if (close != std::string_view::npos) {
      end = rest.substr(0, close);
      caption = rest.substr(close + 1);
    }
    file.lines_.push_back(
        {SubtitleFieldValue(start), SubtitleFieldValue(end), std::string(caption)});
  }
  return file;
}

SubtitleFile SubtitleFile::Read(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::kRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  file.Read(std::span<std::uint8_t>(bytes));
  return Parse(bytes);
}

const std::string& SubtitleFile::SubtitleForFrame(std::int64_t n) const {
  static const std::string kNoCaption;
  for (const SubtitleLine& line : lines_) {
    if (line.start <= n && n <= line.end) return line.text;
  }
  return kNoCaption;
}

std::string SubtitleForFrame(std::int32_t n, const std::string& file_name) {
  return SubtitleFile::Read(file_name).SubtitleForFrame(n);
}

}  // namespace aviedit::captions
