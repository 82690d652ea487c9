#include "formats/frame_chunks.h"

#include <string>

#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/riff_chunks.h"

namespace aviedit {

FrameCodes FrameCodesOf(int stream_number) {
  const char tens = static_cast<char>('0' + (stream_number / 10) % 10);
  const char ones = static_cast<char>('0' + stream_number % 10);
  return {FourccValue(std::string{tens, ones, 'd', 'b'}),
          FourccValue(std::string{tens, ones, 'd', 'c'})};
}

bool IsFrameCode(std::uint32_t code, const FrameCodes& codes) {
  return code == codes[0] || code == codes[1];
}

FrameChunk IndexedFrame(const BinaryFile& file, std::int64_t file_size, std::int64_t position,
                        const FrameCodes& codes, std::size_t entry, std::size_t frame) {
  if (position < 0 || position + 8 > file_size) {
    Damaged(file, "an index entry points past the end of the file");
  }
  // One read per entry: an index lists every frame, and opening a video reads them all.
  std::array<std::uint8_t, 8> header{};
  file.ReadAt(position, header);
  const std::uint32_t code = LoadU32(header, 0);
  const std::uint32_t chunk_size = LoadU32(header, 4);
  if (!IsFrameCode(code, codes)) {
    Damaged(file, "index entry " + std::to_string(entry) + " does not point at a frame");
  }
  if (position + 8 + chunk_size > file_size) {
    Damaged(file, "frame " + std::to_string(frame) + " runs past the end of the file");
  }
  return {position + 8, chunk_size};
}

}  // namespace aviedit
