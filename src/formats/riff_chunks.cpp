#include "formats/riff_chunks.h"

#include <algorithm>

#include "formats/errors.h"

namespace aviedit {

void Damaged(const BinaryFile& file, const std::string& what) {
  throw Error("Damaged AVI file (" + what + "): " + file.name());
}

namespace {

std::string AtByte(std::int64_t position) { return "at byte " + std::to_string(position); }

}  // namespace

Chunk ReadChunk(BinaryFile& file, std::int64_t position, std::int64_t limit) {
  file.Seek(position);
  Chunk c;
  c.code = FourccValue(Fourccolvas(file));
  c.size = file.ReadU32();
  c.data = position + 8;
  if (c.code == kList) {
    if (position + 12 > limit) Damaged(file, "a list too short for its type " + AtByte(position));
    c.list_type = FourccValue(Fourccolvas(file));
    if (c.size == 0 || c.size == 0xFFFFFFFF) {
      c.end = limit;
      c.next = limit;
      return c;
    }
    if (c.size < 4) Damaged(file, "a list size that would not move on " + AtByte(position));
  }
  c.end = c.data + c.size;
  if (c.end > limit) {
    Damaged(file, "chunk '" + PrintableFourcc(FourccText(c.code)) + "' " + AtByte(position) +
                      " runs past the end of its list");
  }
  c.next = c.end + (c.size & 1);
  return c;
}

std::optional<Chunk> FindChunk(BinaryFile& file, std::int64_t start, std::int64_t limit,
                               std::uint32_t code, std::uint32_t list_type) {
  std::optional<Chunk> found;
  WalkChunks(file, start, limit, [&](const Chunk& c) {
    if (!found && c.code == code && c.list_type == list_type) found = c;
  });
  return found;
}

std::vector<std::uint8_t> ReadChunkData(const BinaryFile& file, const Chunk& c, std::size_t most) {
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(c.size, most));
  file.ReadAt(c.data, bytes);
  return bytes;
}

RiffForm ReadRiffForm(BinaryFile& file, std::int64_t position, std::int64_t file_size) {
  file.Seek(position);
  RiffForm form;
  form.code = FourccValue(Fourccolvas(file));
  const std::uint32_t size = file.ReadU32();
  form.form_type = FourccValue(Fourccolvas(file));
  form.end = (size == 0 || size == 0xFFFFFFFF)
                 ? file_size
                 : std::min<std::int64_t>(file_size, position + 8 + std::int64_t{size});
  return form;
}

}  // namespace aviedit
