#pragma once

#include <string>

#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"

namespace aviedit {

// A BMP picture in memory: its header as we would write it (54 bytes, biSize 40, positive
// height, sizes of padded rows) and its pixels top-down.
struct BmpPicture {
  BitmapHeader header;
  FrameBuffer pixels;
};

// Reads an uncompressed 24-bit BMP as common writers store it: info headers of 40, 108
// or 124 bytes, pixel rows at bfOffBits, bottom-up or top-down, rows padded to 4 bytes.
// Anything else is refused with a message that names the file.
[[nodiscard]] BmpPicture ReadBmpPicture(const std::string& path);

// The header of a bottom-up BMP of width x height written from `source`: the 54-byte
// layout, sizes from padded rows, the other info fields taken over.
[[nodiscard]] BitmapHeader BmpHeaderFor(const BitmapHeader& source, std::int32_t width,
                                        std::int32_t height);

// Writes `pixels` as a bottom-up BMP under the header BmpHeaderFor gives.
void WriteBmpPicture(BinaryFile& file, const BitmapHeader& source, const FrameBuffer& pixels);

}  // namespace aviedit
