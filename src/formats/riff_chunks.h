#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/binary_file.h"
#include "formats/fourcc.h"

// The chunk walk of RIFF files that the AVI layout is read with.

namespace aviedit {

inline constexpr std::uint32_t kRiff = FourccValue("RIFF");
inline constexpr std::uint32_t kList = FourccValue("LIST");

// One chunk of a RIFF file as its header gives it.
struct Chunk {
  std::uint32_t code = 0;
  std::uint32_t size = 0;
  std::int64_t data = 0;  // first data byte
  std::int64_t end = 0;   // one past the last data byte
  std::int64_t next = 0;  // where the next chunk begins (sizes are padded to even)
  std::uint32_t list_type = 0;

  [[nodiscard]] bool IsList(std::uint32_t type) const { return code == kList && list_type == type; }
};

// Refuses a file whose structure is damaged, saying what is wrong with it.
[[noreturn]] void Damaged(const BinaryFile& file, const std::string& what);

// The chunk whose header bytes (8, or 12 for a list's type) stand at `position`; its data must
// end within `limit`, as ReadChunk checks.
[[nodiscard]] Chunk DecodeChunk(const BinaryFile& file, std::span<const std::uint8_t> header,
                                std::int64_t position, std::int64_t limit);

// Reads the chunk header at `position`; its data must end within `limit`. A list whose
// size is 0 or 0xFFFFFFFF was left so by a streaming writer and runs to `limit`.
[[nodiscard]] Chunk ReadChunk(BinaryFile& file, std::int64_t position, std::int64_t limit);

// Visits every chunk from `start` to `limit` in file order (lists are not entered).
template <typename Visit>
void WalkChunks(BinaryFile& file, std::int64_t start, std::int64_t limit, Visit visit) {
  for (std::int64_t position = start; position + 8 <= limit;) {
    const Chunk c = ReadChunk(file, position, limit);
    visit(c);
    position = c.next;  // at least 8 bytes on: every walk ends
  }
}

// The first chunk from `start` to `limit` with this code (and list type, for a list).
[[nodiscard]] std::optional<Chunk> FindChunk(BinaryFile& file, std::int64_t start,
                                             std::int64_t limit, std::uint32_t code,
                                             std::uint32_t list_type = 0);

// The first `most` bytes of a chunk's data, or all of them when it holds fewer.
[[nodiscard]] std::vector<std::uint8_t> ReadChunkData(const BinaryFile& file, const Chunk& c,
                                                      std::size_t most);

// The header of a RIFF form ("RIFF", size, form type) at `position`, and where it ends.
struct RiffForm {
  std::uint32_t code = 0;
  std::uint32_t form_type = 0;
  std::int64_t end = 0;  // the form's end, or the file's end when the size says "streamed"
};
[[nodiscard]] RiffForm ReadRiffForm(BinaryFile& file, std::int64_t position,
                                    std::int64_t file_size);

}  // namespace aviedit
