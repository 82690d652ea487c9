#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aviedit::captions {

// The text of a subtitle file as UTF-8, and how it was read.
struct SubtitleText {
  std::string utf8;
  std::string encoding;  // the encoding it was read in, for messages
  // The lines (counted from 1 by CR, LF or CR LF) holding a character that could not be
  // read, drawn as U+FFFD.
  std::vector<std::int64_t> replaced_lines;
};

// Decodes the bytes of a subtitle file:
//   - a byte-order mark decides: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF UTF-16BE; the mark
//     is dropped;
//   - without one, `encoding` when it is given (any name the C library's iconv knows);
//   - otherwise the bytes themselves when they are valid UTF-8, else Windows-1250.
// The text ends at its first character 26. Bytes that do not decode become U+FFFD. Throws Error
// when `encoding` is unknown, and when the decoded text holds a NUL character anywhere (a picture,
// UTF-16 without a mark): such a file is not text.
[[nodiscard]] SubtitleText DecodeSubtitleBytes(std::span<const std::uint8_t> bytes,
                                               const std::string& encoding = {});

// Whether the bytes leave their encoding to a guess when none is named: they have no
// byte-order mark, and they are not valid UTF-8 before their first character 26 (so they are
// read as Windows-1250) or they hold a NUL byte (so they are refused as not text, as UTF-16
// without a mark is).
[[nodiscard]] bool EncodingIsGuessed(std::span<const std::uint8_t> bytes);

// The bytes as UTF-8: themselves when they are valid UTF-8, otherwise read as Windows-1250
// (its five unassigned bytes become U+FFFD).
[[nodiscard]] std::string SubtitleTextToUtf8(std::string_view bytes);

}  // namespace aviedit::captions
