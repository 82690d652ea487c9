#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/binary_file.h"

namespace aviedit {

// The 32-bit value of a four-character code: its first character in the lowest byte, so
// that writing the value lowest byte first puts the characters in reading order.
constexpr std::uint32_t FourccValue(std::string_view code) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

// The four characters of a code value, zero bytes included.
std::string FourccText(std::uint32_t value);

// Reads the next four bytes as a code of exactly four characters.
std::string Fourccolvas(BinaryFile& file);

// Writes a code value lowest byte first.
void fourccir(BinaryFile& file, std::uint32_t code);

// A code as text that can be shown in a message: unprintable bytes as \xNN.
std::string PrintableFourcc(std::string_view code);

}  // namespace aviedit
