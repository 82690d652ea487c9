/*
 * Converts bitmap headers between their packed byte form and BitmapHeader's fields, and words the
 * picture format for messages. Reading fetches the bytes in one call and then decodes them;
 * writing encodes into a sink and then writes it out in one call. Decoder and encoder must keep
 * the same field order and widths, or a written header will not read back equal.
 */
#include "formats/bitmap_header.h"

#include <array>

#include "formats/bytes.h"
#include "formats/fourcc.h"

namespace aviedit {

// The caller must supply at least 54 bytes with the file header, or 40 without it.
void DecodeBitmapHeader(std::span<const std::uint8_t> b, BitmapHeader& header,
                        bool with_file_header) {
  std::size_t at = 0;
  if (with_file_header) {
    header.bfType = LoadU16(b, 0);
    header.bfSize = LoadU32(b, 2);
    header.bfReserved1 = LoadU16(b, 6);
    header.bfReserved2 = LoadU16(b, 8);
    header.bfOffBits = LoadU32(b, 10);
    // Shifts the info fields past the file header: biWidth is then read at 14 + 4 = 18 instead of
    // 4.
    at = kFileHeaderBytes;
  }
  header.biSize = LoadU32(b, at + 0);
  header.biWidth = LoadI32(b, at + 4);
  header.biHeight = LoadI32(b, at + 8);
  header.biPlanes = LoadU16(b, at + 12);
  header.biBitCount = LoadU16(b, at + 14);
  header.biCompression = LoadU32(b, at + 16);
  header.biSizeImage = LoadU32(b, at + 20);
  header.biXPelsPerMeter = LoadI32(b, at + 24);
  header.biYPelsPerMeter = LoadI32(b, at + 28);
  header.biClrUsed = LoadU32(b, at + 32);
  header.biClrImportant = LoadU32(b, at + 36);
}

void EncodeBitmapHeader(ByteSink& sink, const BitmapHeader& header, bool with_file_header) {
  if (with_file_header) {
    sink.U16(header.bfType);
    sink.U32(header.bfSize);
    sink.U16(header.bfReserved1);
    sink.U16(header.bfReserved2);
    sink.U32(header.bfOffBits);
  }
  sink.U32(header.biSize);
  sink.I32(header.biWidth);
  sink.I32(header.biHeight);
  sink.U16(header.biPlanes);
  sink.U16(header.biBitCount);
  sink.U32(header.biCompression);
  sink.U32(header.biSizeImage);
  sink.I32(header.biXPelsPerMeter);
  sink.I32(header.biYPelsPerMeter);
  sink.U32(header.biClrUsed);
  sink.U32(header.biClrImportant);
}

std::string PictureFormatText(const BitmapHeader& header, bool name_code) {
  // Any nonzero code counts as compressed, whatever the bit count; zero with biBitCount 24 gives
  // "24-bit".
  if (header.biCompression == 0) return std::to_string(header.biBitCount) + "-bit";
  if (!name_code) return "compressed";
  return "compressed (" + PrintableFourcc(FourccText(header.biCompression)) + ")";
}

void ReadBitmapHeader(BinaryFile& file, BitmapHeader& header, bool with_file_header) {
  std::array<std::uint8_t, kFileHeaderBytes + kInfoHeaderBytes> bytes{};
  const std::size_t count = with_file_header ? bytes.size() : kInfoHeaderBytes;
  // A short read throws here, before decoding, so the caller's header stays unchanged.
  file.Read(std::span(bytes.data(), count));
  DecodeBitmapHeader(std::span(bytes.data(), count), header, with_file_header);
}

void WriteBitmapHeader(BinaryFile& file, const BitmapHeader& header, bool with_file_header) {
  ByteSink sink;
  EncodeBitmapHeader(sink, header, with_file_header);
  file.Write(sink.bytes());
}

}  // namespace aviedit
