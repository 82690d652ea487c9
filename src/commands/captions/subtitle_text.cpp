/*
 * Decodes the bytes of a subtitle file to UTF-8 and notes where characters were lost.
 * DecodeSubtitleBytes picks the way: RepairedUtf8 for marked UTF-8, a Converter for marked UTF-16
 * or a named encoding, and otherwise SubtitleTextToUtf8, which keeps valid UTF-8 and reads
 * anything else through the table. It then refuses text with NUL characters and lists the lines
 * holding U+FFFD. EncodingIsGuessed repeats the tests of that last way without decoding, so the
 * two must change together.
 */
#include "commands/captions/subtitle_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "formats/errors.h"

namespace aviedit::captions {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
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

// The length of the strict UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing beyond U+10FFFF), 0 when none starts there.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // C0 and C1 are left out: they could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes, and ED A0 80 the surrogate U+D800; the narrowed
    // second byte shuts both out. The four-byte case does the same for overlong forms and values
    // beyond U+10FFFF.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Tested before the bytes behind s[i] are read: a sequence cut off by the end counts as none.
  if (s.size() - i < length) return 0;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = SequenceLength(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// UTF-8 with every byte that starts no valid sequence replaced by U+FFFD.
std::string RepairedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = SequenceLength(s, i);
    if (length == 0) {
      out += kReplacement;
      // Moves on by one byte, so a cut sequence can give several marks: E2 82 at the end becomes
      // two U+FFFD.
      ++i;
    } else {
      out.append(s.substr(i, length));
      i += length;
    }
  }
  return out;
}

// One char16_t holds any code point of the table, so three bytes are enough: 0x0104 becomes C4 84,
// 0x20AC becomes E2 82 AC.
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

// A converter of the C library from one encoding to UTF-8, closed when it goes.
class Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {
    // iconv_open reports failure as -1, not null. Throwing here means the destructor does not run,
    // so the invalid handle is not closed.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw Error("The encoding is not known: " + from);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The bytes as UTF-8; a unit of `unit` bytes that does not convert becomes U+FFFD.
  [[nodiscard]] std::string Convert(std::string_view bytes, std::size_t unit) {
    std::string out;
    std::array<char, 4096> buffer{};
    // iconv's signature wants a non-const pointer, but it does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
      char* at = buffer.data();
      std::size_t out_left = buffer.size();
      const std::size_t result = iconv(handle_, &in, &in_left, &at, &out_left);
      // What was converted before an error or a full buffer still counts, so it is kept before the
      // result is looked at.
      out.append(buffer.data(), at);
      // E2BIG means the buffer is full; the loop goes on where iconv stopped.
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        // A sequence that does not convert, or one cut off by the end of the file.
        out += kReplacement;
        // `unit` must not be zero, or the loop would not move on. UTF-16 with an odd last byte
        // skips just that byte.
        const std::size_t skip = std::min(unit, in_left);
        in += skip;
        in_left -= skip;
        // Back to the initial shift state, so the bad bytes do not affect how the following ones
        // are read.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* at = buffer.data();
    std::size_t out_left = buffer.size();
    // Without input, iconv writes out what a stateful conversion still holds back.
    iconv(handle_, nullptr, nullptr, &at, &out_left);
    out.append(buffer.data(), at);
    return out;
  }

 private:
  iconv_t handle_;
};

std::vector<std::int64_t> LinesWithReplacements(std::string_view text) {
  std::vector<std::int64_t> lines;
  std::int64_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
    } else if (text[i] == kReplacement[0] &&
               text.compare(i, kReplacement.size(), kReplacement) == 0) {
      // Lines are met in rising order, so looking at the last entry is enough to list each once. A
      // U+FFFD that stood in the file itself counts too.
      if (lines.empty() || lines.back() != line) lines.push_back(line);
      i += kReplacement.size() - 1;
    }
  }
  return lines;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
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

bool EncodingIsGuessed(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (StartsWith(raw, "\xEF\xBB\xBF") || StartsWith(raw, "\xFF\xFE") ||
      StartsWith(raw, "\xFE\xFF")) {
    return false;
  }
  // NUL bytes count in the whole file, validity before the first byte 26, as in
  // DecodeSubtitleBytes.
  return raw.find('\0') != std::string_view::npos ||
         !IsValidUtf8(raw.substr(0, raw.find(kEndOfFile)));
}

SubtitleText DecodeSubtitleBytes(std::span<const std::uint8_t> bytes, const std::string& encoding) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Single-byte reads end at the first byte 26 and are checked for NUL bytes as a whole;
  // converted text is cut at its first character 26 and checked after the conversion.
  const auto before_end = [](std::string_view s) { return s.substr(0, s.find(kEndOfFile)); };
  SubtitleText text;
  bool holds_nul = raw.find('\0') != std::string_view::npos;
  if (StartsWith(raw, "\xEF\xBB\xBF")) {
    text.encoding = "UTF-8";
    text.utf8 = RepairedUtf8(before_end(raw.substr(3)));
  } else if (StartsWith(raw, "\xFF\xFE") || StartsWith(raw, "\xFE\xFF") || !encoding.empty()) {
    std::size_t mark = 2;
    std::size_t unit = 2;
    if (StartsWith(raw, "\xFF\xFE")) {
      text.encoding = "UTF-16LE";
    } else if (StartsWith(raw, "\xFE\xFF")) {
      text.encoding = "UTF-16BE";
    } else {
      text.encoding = encoding;
      mark = 0;
      unit = 1;
    }
    const std::string converted = Converter(text.encoding).Convert(raw.substr(mark), unit);
    // Replaces the raw test, as UTF-16 holds zero bytes in plain letters: A is 41 00 in
    // little-endian.
    holds_nul = converted.find('\0') != std::string::npos;
    // Cut after converting, because a byte 26 can be half a character: U+011A is 1A 01 in
    // UTF-16LE.
    text.utf8 = before_end(converted);
  } else {
    const std::string_view kept = before_end(raw);
    // Bytes behind the first 26 have no say in the choice of encoding.
    text.encoding = IsValidUtf8(kept) ? "UTF-8" : "Windows-1250";
    text.utf8 = SubtitleTextToUtf8(kept);
  }
  if (holds_nul) {
    throw Error("The subtitle file is not text (it holds NUL characters when read as " +
                text.encoding + ")");
  }
  text.replaced_lines = LinesWithReplacements(text.utf8);
  return text;
}

}  // namespace aviedit::captions
