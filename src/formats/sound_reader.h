#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/binary_file.h"
#include "formats/sound_stream.h"

namespace aviedit {

// The bytes of a sound stream as one run, read from its chunks wherever they stand.
class SoundReader {
 public:
  SoundReader(const BinaryFile& file, const SoundStream& sound);

  [[nodiscard]] std::uint64_t size() const { return starts_.back(); }
  // Reads the stream's bytes from `from` on into `out`; refuses a run past the stream's end.
  void Read(std::uint64_t from, std::span<std::uint8_t> out) const;
  // Writes `count` of the stream's bytes from `from` on at `out`'s current position.
  void CopyTo(std::uint64_t from, std::uint64_t count, BinaryFile& out) const;

 private:
  template <typename Piece>
  void EachPiece(std::uint64_t from, std::uint64_t count, Piece piece) const;

  const BinaryFile& file_;
  const SoundStream& sound_;
  std::vector<std::uint64_t> starts_;  // where each chunk begins in the run, then its size
};

}  // namespace aviedit
