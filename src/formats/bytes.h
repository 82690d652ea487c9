/*
 * Converts integers to and from little-endian bytes with shifts, so the result does not depend on
 * the host's byte order or on alignment. ByteSink builds each wider value from the next narrower
 * call, low half first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace aviedit {

// Little-endian integers in a byte run: every integer in our files is stored this way.
[[nodiscard]] inline std::uint16_t LoadU16(std::span<const std::uint8_t> b, std::size_t at) {
  // Nothing checks the range: the caller must make sure that the bytes up to at + 1 exist. The
  // bytes 34 12 give 0x1234.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
[[nodiscard]] inline std::uint32_t LoadU32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened to unsigned first, as an int shifted by 24 could run into the sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
[[nodiscard]] inline std::int32_t LoadI32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(LoadU32(b, at));
}

// Appends little-endian values to a growing byte run.
class ByteSink {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    // 0x11223344 is appended as 44 33 22 11.
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void Fill(std::uint8_t value, std::size_t count) { bytes_.insert(bytes_.end(), count, value); }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace aviedit
