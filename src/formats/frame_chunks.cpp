/*
 * Builds and recognises chunk codes, and checks an index entry against the chunk header that
 * really stands at its position. IndexedFrame takes the size from that header, and reports each
 * failed check as a DamagedIndex.
 */
#include "formats/frame_chunks.h"

#include <string>

#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/riff_chunks.h"

namespace aviedit {

DamagedIndex::DamagedIndex(const BinaryFile& file, const std::string& problem)
    : Error("Damaged AVI file (" + problem + "): " + file.name()), problem_(problem) {}

bool IsMoviChunkCode(std::uint32_t code) {
  const auto digit = [&](int at) {
    const auto c = static_cast<char>((code >> (8 * at)) & 0xFF);
    return c >= '0' && c <= '9';
  };
  // The mask keeps the first two characters, so "ix01" passes and "ixAB" does not.
  const bool standard_index =
      (code & 0xFFFF) == (FourccValue("ix00") & 0xFFFF) && digit(2) && digit(3);
  // For a stream's chunk only the two digits count: "01wb" passes as well as "00dc".
  return (digit(0) && digit(1)) || standard_index || code == FourccValue("rec ") ||
         code == FourccValue("LIST") || code == FourccValue("JUNK");
}

FrameCodes FrameCodesOf(int stream_number) {
  // Stream 7 gives "07db" and "07dc". Numbers must lie from 0 to 99, as 100 would give the codes
  // of stream 0.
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
  // The whole 8-byte header must fit before it is read.
  if (position < 0 || position + 8 > file_size) {
    throw DamagedIndex(file, "an index entry points past the end of the file");
  }
  // One read per entry: an index lists every frame, and opening a video reads them all.
  std::array<std::uint8_t, 8> header{};
  file.ReadAt(position, header);
  const std::uint32_t code = LoadU32(header, 0);
  const std::uint32_t chunk_size = LoadU32(header, 4);
  if (!IsFrameCode(code, codes)) {
    throw DamagedIndex(file, "index entry " + std::to_string(entry) + " does not point at a frame");
  }
  // The sum is made in 64 bits, so a size near 4 GB cannot wrap round. A frame may end exactly at
  // the end of the file.
  if (position + 8 + chunk_size > file_size) {
    throw DamagedIndex(file, "frame " + std::to_string(frame) + " runs past the end of the file");
  }
  return {position + 8, chunk_size};
}

}  // namespace aviedit
