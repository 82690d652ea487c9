// Feeds arbitrary bytes to the picture reader and to the header decoder. Only the reader's
// own refusals (aviedit::Error) are expected; anything else is a fault.

#include <cstddef>
#include <cstdint>

#include "formats/bitmap_header.h"
#include "formats/bmp_picture.h"
#include "formats/errors.h"
#include "memory_file.h"

using namespace aviedit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile memory;
  const std::string& path = memory.Fill(data, size);
  try {
    BinaryFile file(path, BinaryFile::Mode::kRead);
    BitmapHeader header;
    ReadBitmapHeader(file, header, true);
  } catch (const Error&) {
  }
  try {
    const BmpPicture picture = ReadBmpPicture(path);
    // The header we would write for it must describe exactly its pixels.
    if (picture.header.biWidth != picture.pixels.width() ||
        picture.header.biHeight != picture.pixels.height()) {
      __builtin_trap();
    }
  } catch (const Error&) {
  }
  return 0;
}
