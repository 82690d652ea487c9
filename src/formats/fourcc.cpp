/*
 * Turns codes into raw characters, file bytes or message text; FourccText keeps every byte as it
 * is, while PrintableFourcc escapes what a message cannot show.
 */
#include "formats/fourcc.h"

#include <cstdio>

#include "formats/bytes.h"

namespace aviedit {

std::string FourccText(std::uint32_t value) {
  std::string text(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) text[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::string Fourccolvas(BinaryFile& file) { return FourccText(file.ReadU32()); }

void fourccir(BinaryFile& file, std::uint32_t code) { file.WriteU32(code); }

void fourccir(ByteSink& sink, std::uint32_t code) { sink.U32(code); }

std::string PrintableFourcc(std::string_view code) {
  std::string out;
  for (const char c : code) {
    // Where char is signed, 0xE9 would otherwise reach the format as a negative int and come out
    // as \xFF.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace aviedit
