/*
 * Follows a stream's super index to its standard indexes and turns their entries into a table of
 * chunks. Control runs in two passes: the first decodes and checks the header of each standard
 * index, the second reads their entries, and each chunk has to pass IndexedFrame and the placement
 * check before it is appended. An index of a kind not handled here gives an empty table, while one
 * that contradicts itself or the file throws DamagedIndex. Both levels share one header decoder
 * and one block-wise entry reader.
 */
#include "formats/open_dml_index.h"

#include <algorithm>
#include <optional>
#include <string>

#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/frame_chunks.h"
#include "formats/frame_placement.h"
#include "formats/riff_chunks.h"

namespace aviedit {
namespace {

constexpr std::uint8_t kIndexOfIndexes = 0;
constexpr std::uint8_t kIndexOfChunks = 1;
// Counted behind the 8-byte chunk code and size; the entries of both index kinds begin right after
// these bytes.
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

// Needs at least 20 bytes in `b`. For a super index the base is decoded as well, but nothing uses
// it.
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
  // Stream 3 gives "ix03" and stream 12 gives "ix12"; only the last two decimal digits count.
  return FourccValue(std::string{'i', 'x', static_cast<char>('0' + (stream_number / 10) % 10),
                                 static_cast<char>('0' + stream_number % 10)});
}

// A standard index as its header gives it: where its entries begin and how many it holds.
struct StandardIndex {
  IndexHeader header;
  std::int64_t entries_at = 0;
  // From the chunk's code to the end of its data, the 8-byte chunk header included.
  ByteRange chunk;
};

// The standard index at `position`, which super index entry `entry` points at; nothing when
// it is not a plain index of the stream's chunks.
std::optional<StandardIndex> ReadStandardIndex(const BinaryFile& file, std::int64_t file_size,
                                               std::uint64_t position, int stream_number,
                                               const FrameCodes& codes, std::size_t entry) {
  const std::string which = "super index entry " + std::to_string(entry);
  // Compared unsigned before the cast, so a position with its top bit set cannot turn negative and
  // pass. In a file of 1000 bytes the last position accepted is 968, which leaves room for the 32
  // header bytes.
  if (position > static_cast<std::uint64_t>(file_size) ||
      static_cast<std::int64_t>(position) + 8 + std::int64_t{kIndexHeaderBytes} > file_size) {
    throw DamagedIndex(file, which + " points past the end of the file");
  }
  const auto at = static_cast<std::int64_t>(position);
  std::vector<std::uint8_t> head(8 + kIndexHeaderBytes);
  file.ReadAt(at, head);
  const std::uint32_t size = LoadU32(head, 4);
  if (LoadU32(head, 0) != StandardIndexCode(stream_number)) {
    throw DamagedIndex(file, which + " does not point at a standard index");
  }
  // The lower bound also keeps the subtraction in the entry count check below from wrapping
  // around.
  if (size < kIndexHeaderBytes || at + 8 + std::int64_t{size} > file_size) {
    throw DamagedIndex(file, "the standard index of " + which + " runs past the end of the file");
  }
  StandardIndex index;
  index.header = DecodeIndexHeader(std::span(head).subspan(8));
  const IndexHeader& h = index.header;
  if (h.longs_per_entry != 2 || h.sub_type != 0 || h.type != kIndexOfChunks ||
      !IsFrameCode(h.chunk_id, codes)) {
    return std::nullopt;
  }
  // Widened to 64 bits so that a huge count cannot wrap to a small product. A chunk size of 56
  // leaves 32 bytes, room for four entries.
  if (std::uint64_t{h.entries} * 8 > size - kIndexHeaderBytes) {
    throw DamagedIndex(file,
                       "the standard index of " + which + " lists more entries than it holds");
  }
  // With this bound the base fits a signed 64-bit value, as the cast in FramesFromSuperIndex
  // needs.
  if (h.base > static_cast<std::uint64_t>(file_size)) {
    throw DamagedIndex(file,
                       "the standard index of " + which + " counts from past the end of the file");
  }
  index.entries_at = at + 8 + std::int64_t{kIndexHeaderBytes};
  index.chunk = {at, at + 8 + std::int64_t{size}};
  return index;
}

// Index entries are read this many bytes at a time, never all at once: what an index claims
// to hold costs nothing until it is really there.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Calls `visit` with every `entry_bytes`-byte entry of the `count` entries at `at`, in order.
template <typename Visit>
void ReadEntries(const BinaryFile& file, std::int64_t at, std::size_t count,
                 std::size_t entry_bytes, Visit visit) {
  // Whole entries only, so none is split between two reads: 4096 of 16 bytes or 8192 of 8 bytes.
  const std::size_t per_piece = kPieceBytes / entry_bytes;
  std::vector<std::uint8_t> piece;
  for (std::size_t first = 0; first < count; first += per_piece) {
    // The last piece may be shorter: 10000 entries of 8 bytes are read as 65536 and then 14464
    // bytes.
    piece.resize(std::min(per_piece, count - first) * entry_bytes);
    file.ReadAt(at + static_cast<std::int64_t>(first * entry_bytes), piece);
    for (std::size_t e = 0; e * entry_bytes < piece.size(); ++e) {
      // The span points into `piece`, which the next read overwrites, so `visit` must not keep it.
      visit(first + e, std::span<const std::uint8_t>(piece).subspan(e * entry_bytes, entry_bytes));
    }
  }
}

}  // namespace

FrameTable FramesFromSuperIndex(BinaryFile& file, const SuperIndexChunk& indx,
                                const std::vector<MoviRange>& movies, int stream_number,
                                const FrameCodes& codes, FrameTable::EmptyChunks empty) {
  if (indx.size < kIndexHeaderBytes) return FrameTable(empty);
  std::vector<std::uint8_t> head(kIndexHeaderBytes);
  file.ReadAt(indx.data, head);
  const IndexHeader super = DecodeIndexHeader(head);
  if (super.longs_per_entry != 4 || super.sub_type != 0 || super.type != kIndexOfIndexes ||
      !IsFrameCode(super.chunk_id, codes) || super.entries == 0) {
    return FrameTable(empty);
  }
  if (std::uint64_t{super.entries} * 16 > indx.size - kIndexHeaderBytes) {
    throw DamagedIndex(file, "the super index lists more entries than it holds");
  }

  const std::int64_t file_size = file.Size();
  std::vector<StandardIndex> standard;
  bool usable = true;
  // Only the 64-bit position in an entry's first 8 bytes is used; the size comes from the standard
  // index itself.
  ReadEntries(file, indx.data + std::int64_t{kIndexHeaderBytes}, super.entries, 16,
              [&](std::size_t e, std::span<const std::uint8_t> entry) {
                // ReadEntries cannot be stopped early, so the entries after an unusable one are
                // passed over unchecked.
                if (!usable) return;
                const std::optional<StandardIndex> index =
                    ReadStandardIndex(file, file_size, LoadU64(entry, 0), stream_number, codes, e);
                if (index) {
                  standard.push_back(*index);
                } else {
                  usable = false;
                }
              });
  // One unusable standard index discards them all, so the caller never gets a table with a gap.
  if (!usable) return FrameTable(empty);

  std::vector<ByteRange> chunks;
  for (const StandardIndex& index : standard) chunks.push_back(index.chunk);
  FramePlacement placement(movies, chunks);
  FrameTable frames(empty);
  for (const StandardIndex& index : standard) {
    const auto base = static_cast<std::int64_t>(index.header.base);
    ReadEntries(file, index.entries_at, index.header.entries, 8,
                [&](std::size_t, std::span<const std::uint8_t> entry) {
                  // The offset points at the frame's data, behind its chunk header.
                  const std::int64_t data = base + LoadU32(entry, 0);
                  // With base 4096 and offset 508 the data is at 4604 and the chunk header at
                  // 4596.
                  const FrameChunk frame = IndexedFrame(file, file_size, data - 8, codes,
                                                        frames.taken(), frames.taken());
                  if (const std::optional<std::string> problem =
                          placement.Take(data - 8, frame.data_position + frame.size)) {
                    throw DamagedIndex(file, *problem);
                  }
                  frames.Append(frame);
                });
  }
  return frames;
}

}  // namespace aviedit
