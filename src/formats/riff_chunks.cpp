/*
 * Turns raw RIFF headers into positions that callers can step through. ReadChunk fetches the
 * header bytes and DecodeChunk checks them against the enclosing limit; FindChunk repeats this
 * over sibling chunks through WalkChunks. A chunk that overruns its limit throws through Damaged,
 * while ReadRiffForm trims an overlong form to the file's end.
 */
#include "formats/riff_chunks.h"

#include <algorithm>
#include <array>

#include "formats/bytes.h"
#include "formats/errors.h"

namespace aviedit {

void Damaged(const BinaryFile& file, const std::string& what) {
  throw Error("Damaged AVI file (" + what + "): " + file.name());
}

namespace {

std::string AtByte(std::int64_t position) { return "at byte " + std::to_string(position); }

}  // namespace

Chunk DecodeChunk(const BinaryFile& file, std::span<const std::uint8_t> header,
                  std::int64_t position, std::int64_t limit) {
  Chunk c;
  c.code = LoadU32(header, 0);
  c.size = LoadU32(header, 4);
  c.data = position + 8;
  if (c.code == kList) {
    if (position + 12 > limit || header.size() < 12) {
      Damaged(file, "a list too short for its type " + AtByte(position));
    }
    // The type is part of the list's data, so `data` points at it and the first child begins at
    // data + 4.
    c.list_type = LoadU32(header, 8);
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
  // Size 5 at position 100 gives data 108, end 113 and next 114. The pad byte is not checked
  // against `limit`, so next may be limit + 1, which ends a walk.
  c.next = c.end + (c.size & 1);
  return c;
}

Chunk ReadChunk(BinaryFile& file, std::int64_t position, std::int64_t limit) {
  std::array<std::uint8_t, 12> header{};
  file.ReadAt(position, std::span(header).first(8));
  // A list's type is read only where the list has room for it; DecodeChunk refuses it else.
  const bool typed = LoadU32(header, 0) == kList && position + 12 <= limit;
  if (typed) file.ReadAt(position + 8, std::span(header).subspan(8));
  return DecodeChunk(file, std::span(header).first(typed ? 12 : 8), position, limit);
}

std::optional<Chunk> FindChunk(BinaryFile& file, std::int64_t start, std::int64_t limit,
                               std::uint32_t code, std::uint32_t list_type) {
  std::optional<Chunk> found;
  // The walk goes on after a match, so damage further along still throws.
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
  // At position 0 in a file of 600 bytes, size 1000 gives end 600, not 1008.
  form.end = (size == 0 || size == 0xFFFFFFFF)
                 ? file_size
                 : std::min<std::int64_t>(file_size, position + 8 + std::int64_t{size});
  return form;
}

}  // namespace aviedit
