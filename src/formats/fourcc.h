#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/binary_file.h"

namespace aviedit {

// The 32-bit value of a four-character code: its first character in the lowest byte, so
// that writing the value lowest byte first puts the characters in reading order.
[[nodiscard]] constexpr std::uint32_t FourccValue(std::string_view code) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

class ByteSink;

// The four characters of a code value, zero bytes included.
[[nodiscard]] std::string FourccText(std::uint32_t value);

// Reads the next four bytes as a code of exactly four characters; every code the reader
// takes from a file comes through here.
[[nodiscard]] std::string Fourccolvas(BinaryFile& file);

// Writes a code value lowest byte first, into the file at its position or onto a byte run
// that is written whole later; every code the writer puts in a file goes through here.
void fourccir(BinaryFile& file, std::uint32_t code);
void fourccir(ByteSink& sink, std::uint32_t code);

// A code as text that can be shown in a message: unprintable bytes as \xNN.
[[nodiscard]] std::string PrintableFourcc(std::string_view code);

}  // namespace aviedit
