/*
 * Stores chunks with bytes once and repeats as runs; a lookup searches the runs and subtracts the
 * repeats in front of the frame.
 */
#include "formats/frame_table.h"

#include <algorithm>

namespace aviedit {

void FrameTable::Append(const FrameChunk& chunk) {
  next_chunk_ = chunk.data_position + std::int64_t{chunk.size} + (chunk.size & 1);
  if (chunk.size > 0 || empty_ == EmptyChunks::kKeep) {
    chunks_.push_back(chunk);
    return;
  }
  ++dropped_;
  if (chunks_.empty()) return;
  // A run that ends at the current size is still open, so another empty chunk lengthens it.
  if (!runs_.empty() && runs_.back().first + runs_.back().count == size()) {
    ++runs_.back().count;
  } else {
    runs_.push_back({size(), 1, repeated_});
  }
  ++repeated_;
}

void FrameTable::Clear() { *this = FrameTable(empty_); }

FrameChunk FrameTable::operator[](std::size_t n) const {
  // The last run that starts at or before frame n.
  const auto behind =
      std::upper_bound(runs_.begin(), runs_.end(), n,
                       [](std::size_t frame, const Run& r) { return frame < r.first; });
  if (behind == runs_.begin()) return chunks_[n];
  // Chunks A, empty, empty, B give one run with first 1 and count 2: frame 2 maps to chunk 1 - 1 -
  // 0 = 0 (A), frame 3 to 3 - 0 - 2 = 1 (B).
  const Run& run = *(behind - 1);
  if (n < run.first + run.count) return chunks_[run.first - 1 - run.repeated_before];
  return chunks_[n - run.repeated_before - run.count];
}

}  // namespace aviedit
