/*
 * Checks everything the headers claim before taking memory for pixels, then fills a FrameBuffer
 * through row spans that turn the stored row order into top-down order. Reading and writing both
 * get their header from BmpHeaderFor, so a picture that is read and written again comes out
 * bottom-up under the 54-byte layout, whatever layout it came in.
 */
#include "formats/bmp_picture.h"

#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/row_spans.h"

namespace aviedit {

BmpPicture ReadBmpPicture(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::kRead);
  const std::int64_t file_size = file.Size();
  if (file_size < kFileHeaderBytes + kInfoHeaderBytes) {
    throw Error("Not a BMP picture: " + path);
  }
  BitmapHeader h;
  ReadBitmapHeader(file, h, true);
  if (h.bfType != 0x4D42) throw Error("Not a BMP picture: " + path);
  if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 108 && h.biSize != 124) {
    throw Error("Unsupported BMP header of " + std::to_string(h.biSize) + " bytes: " + path);
  }
  if (h.biBitCount != 24 || h.biCompression != 0) {
    throw Error("Only uncompressed 24-bit pictures can be used; this one is " +
                PictureFormatText(h, false) + ": " + path);
  }
  const bool top_down = h.biHeight < 0;
  // Widened before the sign is turned, because negating the lowest 32-bit height would overflow.
  // CheckPictureSize must pass before the narrowing to int and the allocation below.
  const std::int64_t height = top_down ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
  CheckPictureSize(h.biWidth, height, path);
  const int w = h.biWidth;
  const int rows = static_cast<int>(height);
  const std::size_t file_row = PaddedRowBytes(w);
  // A row of 3 pixels holds 9 bytes and is stored as 12, so 2 such rows take 24 bytes from
  // bfOffBits on.
  const std::int64_t pixel_bytes = static_cast<std::int64_t>(file_row) * rows;
  // A larger offset is accepted, and the bytes between the headers and the rows are passed over.
  if (h.bfOffBits < kFileHeaderBytes + h.biSize) {
    throw Error("Damaged BMP picture (its pixel rows would start inside its headers): " + path);
  }
  if (h.bfOffBits + pixel_bytes > file_size) {
    throw Error("Damaged BMP picture (its pixel rows run past the end of the file): " + path);
  }

  BmpPicture picture{BmpHeaderFor(h, w, rows), FrameBuffer(w, rows)};
  // File rows are file_row bytes long and memory rows stride() bytes, so the padding has no place
  // in the buffer. In a bottom-up file the first stored row belongs in the last buffer row.
  const RowSpans stored_rows(picture.pixels.row(0), picture.pixels.stride(),
                             picture.pixels.stride(), file_row, rows,
                             top_down ? RowOrder::kSame : RowOrder::kReversed);
  file.ReadScattered(h.bfOffBits, stored_rows.parts());
  return picture;
}

BitmapHeader BmpHeaderFor(const BitmapHeader& source, std::int32_t width, std::int32_t height) {
  BitmapHeader h = source;
  const std::uint32_t image = StoredFrameBytes(width, height);
  h.bfType = 0x4D42;
  h.bfSize = image + kFileHeaderBytes + kInfoHeaderBytes;
  h.bfReserved1 = 0;
  h.bfReserved2 = 0;
  h.bfOffBits = kFileHeaderBytes + kInfoHeaderBytes;
  h.biSize = kInfoHeaderBytes;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = 24;
  h.biCompression = 0;
  h.biSizeImage = image;
  if (h.biPlanes == 0) h.biPlanes = 1;
  return h;
}

void WriteBmpPicture(BinaryFile& file, const BitmapHeader& source, const FrameBuffer& pixels) {
  const BitmapHeader h = BmpHeaderFor(source, pixels.width(), pixels.height());
  WriteBitmapHeader(file, h, true);
  WriteFrame(file, pixels, h);
}

}  // namespace aviedit
