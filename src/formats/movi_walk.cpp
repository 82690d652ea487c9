#include "formats/movi_walk.h"

#include <algorithm>
#include <span>
#include <string>

#include "formats/fourcc.h"
#include "formats/riff_chunks.h"

namespace aviedit {
namespace {

constexpr std::uint32_t kRec = FourccValue("rec ");
// A block holds the headers of many small chunks and costs little over a large frame, whose
// data the walk passes over.
constexpr std::int64_t kBlockBytes = 64 * 1024;

// Chunk headers read through one block of the file.
class ChunkHeaders {
 public:
  explicit ChunkHeaders(const BinaryFile& file) : file_(file) {}

  [[nodiscard]] Chunk Read(std::int64_t position, std::int64_t limit) {
    const std::int64_t want = std::min<std::int64_t>(12, limit - position);
    if (position < start_ || position + want > start_ + static_cast<std::int64_t>(block_.size())) {
      block_.resize(static_cast<std::size_t>(std::min(kBlockBytes, limit - position)));
      file_.ReadAt(position, block_);
      start_ = position;
    }
    return DecodeChunk(file_,
                       std::span(block_).subspan(static_cast<std::size_t>(position - start_),
                                                 static_cast<std::size_t>(want)),
                       position, limit);
  }

 private:
  const BinaryFile& file_;
  std::vector<std::uint8_t> block_;
  std::int64_t start_ = 0;
};

void Walk(ChunkHeaders& headers, const BinaryFile& file, std::int64_t start, std::int64_t limit,
          const FrameCodes& codes, std::vector<FrameChunk>& frames, int depth) {
  for (std::int64_t position = start; position + 8 <= limit;) {
    const Chunk c = headers.Read(position, limit);
    if (IsFrameCode(c.code, codes)) {
      frames.push_back({c.data, c.size});
    } else if (c.IsList(kRec)) {
      if (depth == kMaxListDepth) {
        Damaged(file, "\"LIST rec \" groups nested deeper than " + std::to_string(kMaxListDepth) +
                          " at byte " + std::to_string(position));
      }
      Walk(headers, file, c.data + 4, c.end, codes, frames, depth + 1);
    }
    position = c.next;
  }
}

}  // namespace

void WalkMoviList(const BinaryFile& file, const MoviRange& movi, const FrameCodes& codes,
                  std::vector<FrameChunk>& frames) {
  ChunkHeaders headers(file);
  Walk(headers, file, movi.MoviStart, movi.MoviEnd, codes, frames, 0);
}

}  // namespace aviedit
