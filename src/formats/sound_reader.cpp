/*
 * Presents sound data scattered over a file's chunks as one continuous byte range. The constructor
 * turns the chunk sizes into running offsets once, so the chunk list must outlive the reader and
 * stay unchanged. Reads and copies both go through EachPiece, which splits a range at chunk
 * borders.
 */
#include "formats/sound_reader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace aviedit {

SoundReader::SoundReader(const BinaryFile& file, const SoundStream& sound)
    : file_(file), sound_(sound) {
  starts_.reserve(sound.chunks.size() + 1);
  std::uint64_t at = 0;
  for (const FrameChunk& c : sound.chunks) {
    starts_.push_back(at);
    at += c.size;
  }
  starts_.push_back(at);
}

template <typename Piece>
void SoundReader::EachPiece(std::uint64_t from, std::uint64_t count, Piece piece) const {
  // Comparing with size() - from, not from + count, keeps a huge count from wrapping past the
  // check.
  if (from > size() || count > size() - from) {
    throw std::logic_error("Internal error: sound read past the end of its stream: " +
                           file_.name());
  }
  // The chunk holding `from`: the last one that begins at or before it.
  auto k = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end() - 1, from) -
                                    starts_.begin() - 1);
  // Chunks of 100, 50 and 200 bytes begin at 0, 100 and 150: from 120, a count of 100 takes 30
  // bytes of the second, then 70 of the third.
  std::uint64_t done = 0;
  while (done < count) {
    const FrameChunk& c = sound_.chunks[k];
    const std::uint64_t inside = from + done - starts_[k];
    const std::uint64_t n = std::min<std::uint64_t>(c.size - inside, count - done);
    // Empty chunks yield no piece.
    if (n > 0) piece(c.data_position + static_cast<std::int64_t>(inside), done, n);
    done += n;
    ++k;
  }
}

void SoundReader::Read(std::uint64_t from, std::span<std::uint8_t> out) const {
  EachPiece(from, out.size(), [&](std::int64_t position, std::uint64_t at, std::uint64_t n) {
    file_.ReadAt(position, out.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
  });
}

void SoundReader::CopyTo(std::uint64_t from, std::uint64_t count, BinaryFile& out) const {
  EachPiece(from, count, [&](std::int64_t position, std::uint64_t, std::uint64_t n) {
    out.CopyFrom(file_, position, static_cast<std::int64_t>(n));
  });
}

}  // namespace aviedit
