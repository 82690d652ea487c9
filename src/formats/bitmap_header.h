#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/binary_file.h"

namespace aviedit {

// The BMP file header followed by the BMP info header, field by field.
struct BitmapHeader {
  std::uint16_t bfType = 0;
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0;
  std::uint16_t bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;

  bool operator==(const BitmapHeader&) const = default;
};

inline constexpr int kFileHeaderBytes = 14;
inline constexpr int kInfoHeaderBytes = 40;

// The picture format in a refusal's words: "compressed (CODE)" (or only "compressed" without
// `name_code`) or "N-bit".
[[nodiscard]] std::string PictureFormatText(const BitmapHeader& header, bool name_code = true);

// Reads the fields from the current position: 54 bytes with the file header, or the 40
// bytes of the info header alone (the file-header fields of `header` are then kept).
void ReadBitmapHeader(BinaryFile& file, BitmapHeader& header, bool with_file_header);

// Writes the same fields in the same order: 54 or 40 bytes.
void WriteBitmapHeader(BinaryFile& file, const BitmapHeader& header, bool with_file_header);

}  // namespace aviedit

namespace aviedit {
class ByteSink;
// The same fields as bytes: decoded from 54 or 40 bytes, or appended to a byte run.
void DecodeBitmapHeader(std::span<const std::uint8_t> bytes, BitmapHeader& header,
                        bool with_file_header);
void EncodeBitmapHeader(ByteSink& sink, const BitmapHeader& header, bool with_file_header);
}  // namespace aviedit
