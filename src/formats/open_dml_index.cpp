#include "formats/open_dml_index.h"

#include <algorithm>
#include <optional>
#include <string>

#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/frame_chunks.h"
#include "formats/riff_chunks.h"

namespace aviedit {
namespace {

constexpr std::uint8_t kIndexOfIndexes = 0;
constexpr std::uint8_t kIndexOfChunks = 1;
constexpr std::size_t kIndexHeaderBytes = 24;

// The header that super and standard indexes share.
struct IndexHeader {
  std::uint16_t longs_per_entry = 0;
  std::uint8_t sub_type = 0;
  std::uint8_t type = 0;
  std::uint32_t entries = 0;
  std::uint32_t chunk_id = 0;
  std::uint64_t base = 0;  // standard indexes only
};

IndexHeader DecodeIndexHeader(std::span<const std::uint8_t> b) {
  IndexHeader h;
  h.longs_per_entry = LoadU16(b, 0);
  h.sub_type = b[2];
  h.type = b[3];
  h.entries = LoadU32(b, 4);
  h.chunk_id = LoadU32(b, 8);
  h.base = LoadU32(b, 12) | (std::uint64_t{LoadU32(b, 16)} << 32);
  return h;
}

std::uint64_t LoadU64(std::span<const std::uint8_t> b, std::size_t at) {
  return LoadU32(b, at) | (std::uint64_t{LoadU32(b, at + 4)} << 32);
}

// The code "ixNN" of the stream's standard indexes.
std::uint32_t StandardIndexCode(int stream_number) {
  return FourccValue(std::string{'i', 'x', static_cast<char>('0' + (stream_number / 10) % 10),
                                 static_cast<char>('0' + stream_number % 10)});
}

bool InsideMovies(const std::vector<MoviRange>& movies, std::int64_t begin, std::int64_t end) {
  return std::any_of(movies.begin(), movies.end(),
                     [&](const MoviRange& m) { return begin >= m.MoviStart && end <= m.MoviEnd; });
}

// The header and entries of the standard index at `position`, which super index entry `entry`
// points at; nothing when it is not a plain index of the stream's chunks.
std::optional<std::vector<std::uint8_t>> ReadStandardIndex(const BinaryFile& file,
                                                           std::int64_t file_size,
                                                           std::uint64_t position,
                                                           int stream_number, std::size_t entry,
                                                           IndexHeader& header) {
  const std::string which = "super index entry " + std::to_string(entry);
  if (position > static_cast<std::uint64_t>(file_size) ||
      static_cast<std::int64_t>(position) + 8 + std::int64_t{kIndexHeaderBytes} > file_size) {
    Damaged(file, which + " points past the end of the file");
  }
  const auto at = static_cast<std::int64_t>(position);
  std::vector<std::uint8_t> head(8 + kIndexHeaderBytes);
  file.ReadAt(at, head);
  const std::uint32_t size = LoadU32(head, 4);
  if (LoadU32(head, 0) != StandardIndexCode(stream_number)) {
    Damaged(file, which + " does not point at a standard index");
  }
  if (size < kIndexHeaderBytes || at + 8 + std::int64_t{size} > file_size) {
    Damaged(file, "the standard index of " + which + " runs past the end of the file");
  }
  header = DecodeIndexHeader(std::span(head).subspan(8));
  if (header.longs_per_entry != 2 || header.sub_type != 0 || header.type != kIndexOfChunks ||
      !IsFrameCode(header.chunk_id, FrameCodesOf(stream_number))) {
    return std::nullopt;
  }
  if (std::uint64_t{header.entries} * 8 > size - kIndexHeaderBytes) {
    Damaged(file, "the standard index of " + which + " lists more entries than it holds");
  }
  std::vector<std::uint8_t> entries(std::size_t{header.entries} * 8);
  file.ReadAt(at + 8 + std::int64_t{kIndexHeaderBytes}, entries);
  return entries;
}

}  // namespace

std::vector<FrameChunk> FramesFromSuperIndex(BinaryFile& file, const SuperIndexChunk& indx,
                                             const std::vector<MoviRange>& movies,
                                             int stream_number) {
  if (indx.size < kIndexHeaderBytes) return {};
  std::vector<std::uint8_t> head(kIndexHeaderBytes);
  file.ReadAt(indx.data, head);
  const IndexHeader super = DecodeIndexHeader(head);
  const FrameCodes codes = FrameCodesOf(stream_number);
  if (super.longs_per_entry != 4 || super.sub_type != 0 || super.type != kIndexOfIndexes ||
      !IsFrameCode(super.chunk_id, codes) || super.entries == 0) {
    return {};
  }
  if (std::uint64_t{super.entries} * 16 > indx.size - kIndexHeaderBytes) {
    Damaged(file, "the super index lists more entries than it holds");
  }
  std::vector<std::uint8_t> entries(std::size_t{super.entries} * 16);
  file.ReadAt(indx.data + std::int64_t{kIndexHeaderBytes}, entries);

  const std::int64_t file_size = file.Size();
  std::vector<FrameChunk> frames;
  for (std::size_t e = 0; e < super.entries; ++e) {
    IndexHeader header;
    const std::optional<std::vector<std::uint8_t>> chunk_entries =
        ReadStandardIndex(file, file_size, LoadU64(entries, 16 * e), stream_number, e, header);
    if (!chunk_entries) return {};
    if (header.base > static_cast<std::uint64_t>(file_size)) {
      Damaged(file, "the standard index of super index entry " + std::to_string(e) +
                        " counts from past the end of the file");
    }
    const auto base = static_cast<std::int64_t>(header.base);
    for (std::size_t at = 0; at < chunk_entries->size(); at += 8) {
      // The offset points at the frame's data, behind its chunk header.
      const std::int64_t data = base + LoadU32(*chunk_entries, at);
      const FrameChunk frame =
          IndexedFrame(file, file_size, data - 8, codes, frames.size(), frames.size());
      if (!InsideMovies(movies, data - 8, frame.data_position + frame.size)) {
        Damaged(file, "frame " + std::to_string(frames.size()) + " lies outside the movi lists");
      }
      frames.push_back(frame);
    }
  }
  return frames;
}

}  // namespace aviedit
