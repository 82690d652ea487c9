#include "formats/movi_walk.h"

#include <algorithm>
#include <span>
#include <string>

#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/riff_chunks.h"

namespace aviedit {
namespace {

constexpr std::uint32_t kRec = FourccValue("rec ");
constexpr std::uint32_t kIdx1 = FourccValue("idx1");
// A block holds the headers of many small chunks and costs little over a large frame, whose
// data the walk passes over.
constexpr std::int64_t kBlockBytes = 64 * 1024;

std::string AtByte(std::int64_t position) { return " at byte " + std::to_string(position); }

// The chunks a movi list holds: a stream's chunks, groups, JUNK, standard indexes, and an idx1
// that a writer left inside the list.
bool BelongsInMovi(std::uint32_t code) { return IsMoviChunkCode(code) || code == kIdx1; }

// Where bytes that are no chunk end: the next chunk code whose chunk fits the list.
bool ResyncCode(std::uint32_t code) {
  const auto at = [&](int i) { return static_cast<char>((code >> (8 * i)) & 0xFF); };
  const bool digits = at(0) >= '0' && at(0) <= '9' && at(1) >= '0' && at(1) <= '9';
  const std::string kind{at(2), at(3)};
  return (digits && (kind == "db" || kind == "dc" || kind == "wb")) ||
         code == FourccValue("JUNK") || code == kList ||
         (at(0) == 'i' && at(1) == 'x' && at(2) >= '0' && at(2) <= '9' && at(3) >= '0' &&
          at(3) <= '9');
}

class Walker {
 public:
  Walker(const BinaryFile& file, const FrameCodes& codes, FrameTable& frames, MoviWalkNotes& notes)
      : file_(file), codes_(codes), frames_(frames), notes_(notes) {}

  // Walks from `start` to `limit`; false when the walk ended early (a cut, or no chunk found).
  bool Walk(std::int64_t start, std::int64_t limit, int depth) {
    for (std::int64_t position = start; position + 8 <= limit;) {
      const std::span<const std::uint8_t> head = Header(position, limit);
      const std::uint32_t code = LoadU32(head, 0);
      if (!BelongsInMovi(code)) {
        const std::int64_t next = Resync(position, limit);
        if (next < 0) {
          notes_.repairs.push_back(std::to_string(limit - position) + " bytes skipped" +
                                   AtByte(position) + ": no chunk behind them");
          return false;
        }
        notes_.repairs.push_back(std::to_string(next - position) + " bytes skipped" +
                                 AtByte(position));
        position = next;
        continue;
      }
      const std::uint32_t size = LoadU32(head, 4);
      if (code != kList && position + 8 + std::int64_t{size} > limit) {
        if (IsFrameCode(code, codes_)) {
          notes_.cut_frame = true;
        } else {
          notes_.repairs.push_back("chunk '" + PrintableFourcc(FourccText(code)) + "'" +
                                   AtByte(position) + " cut short");
        }
        return false;
      }
      const Chunk c = DecodeChunk(file_, head, position, limit);
      if (IsFrameCode(c.code, codes_)) {
        frames_.Append({c.data, c.size});
      } else if (c.IsList(kRec)) {
        if (depth == kMaxListDepth) {
          Damaged(file_, "\"LIST rec \" groups nested deeper than " +
                             std::to_string(kMaxListDepth) + AtByte(position));
        }
        if (!Walk(c.data + 4, c.end, depth + 1)) return false;
      }
      position = c.next;
    }
    return true;
  }

 private:
  // The header bytes at `position` (12, or fewer at the end of the list).
  std::span<const std::uint8_t> Header(std::int64_t position, std::int64_t limit) {
    const std::int64_t want = std::min<std::int64_t>(12, limit - position);
    if (position < start_ || position + want > start_ + static_cast<std::int64_t>(block_.size())) {
      block_.resize(static_cast<std::size_t>(std::min(kBlockBytes, limit - position)));
      file_.ReadAt(position, block_);
      start_ = position;
    }
    return std::span<const std::uint8_t>(block_).subspan(
        static_cast<std::size_t>(position - start_), static_cast<std::size_t>(want));
  }

  // The next position behind `position` where a chunk code stands whose chunk fits the list
  // (or is the frame that a cut ends in), or -1 when kResyncBytes hold none.
  std::int64_t Resync(std::int64_t position, std::int64_t limit) const {
    const std::int64_t end = std::min(limit, position + 1 + kResyncBytes + 8);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(end - position));
    file_.ReadAt(position, window);
    for (std::size_t at = 1; at + 8 <= window.size(); ++at) {
      const std::uint32_t code = LoadU32(window, at);
      if (!ResyncCode(code)) continue;
      const std::int64_t here = position + static_cast<std::int64_t>(at);
      const std::int64_t chunk_end = here + 8 + std::int64_t{LoadU32(window, at + 4)};
      if (chunk_end <= limit || IsFrameCode(code, codes_)) return here;
    }
    return -1;
  }

  const BinaryFile& file_;
  const FrameCodes& codes_;
  FrameTable& frames_;
  MoviWalkNotes& notes_;
  std::vector<std::uint8_t> block_;
  std::int64_t start_ = 0;
};

}  // namespace

void WalkMoviList(const BinaryFile& file, const MoviRange& movi, std::int64_t start,
                  const FrameCodes& codes, FrameTable& frames, MoviWalkNotes& notes) {
  Walker walker(file, codes, frames, notes);
  (void)walker.Walk(start, movi.MoviEnd, 0);
}

}  // namespace aviedit
