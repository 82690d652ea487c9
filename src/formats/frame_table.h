#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The frames of a video stream by number, as their chunks stand in the file. A chunk of no
// bytes is a frame that a capture tool dropped: it repeats the frame before it, as players show
// it. Dropped frames are kept as runs of repeats, never one entry each, so that the table's
// memory follows the chunks that hold pixels, however many empty chunks a file holds.

namespace aviedit {

// One chunk of a stream (a frame of the video, a piece of a sound): where its data begins
// and how many bytes it holds.
struct FrameChunk {
  std::int64_t data_position = 0;
  std::uint32_t size = 0;

  [[nodiscard]] bool operator==(const FrameChunk&) const = default;
};

class FrameTable {
 public:
  // What a chunk of no bytes is: a dropped frame of the video stream, or, in a sound stream,
  // a piece that holds no sound but keeps its place among the chunks.
  enum class EmptyChunks { kRepeatThePrevious, kKeep };

  FrameTable() = default;
  explicit FrameTable(EmptyChunks empty) : empty_(empty) {}

  // Takes the next chunk in file order (under kKeep, every chunk is taken as it is). A chunk of no
  // bytes repeats the frame before it; in front of the first chunk with bytes it is left out, as
  // there is nothing to repeat (it still counts as dropped).
  void Append(const FrameChunk& chunk);
  // Forgets every chunk taken.
  void Clear();

  // The number of frames: the chunks with bytes and the repeats.
  [[nodiscard]] std::size_t size() const { return chunks_.size() + repeated_; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  // Frame n's chunk (a repeat gives the chunk it repeats); n below size().
  [[nodiscard]] FrameChunk operator[](std::size_t n) const;
  // The chunks with bytes, each once, in file order (under kKeep, every chunk).
  [[nodiscard]] std::span<const FrameChunk> chunks() const { return chunks_; }
  // The chunks of no bytes taken, those left out in front of the first frame included.
  [[nodiscard]] std::size_t dropped() const { return dropped_; }
  // The chunks taken, those of no bytes included.
  [[nodiscard]] std::size_t taken() const { return chunks_.size() + dropped_; }
  // Where a chunk behind the last one taken (a chunk of no bytes included) would stand: behind
  // its data, padded to an even size; 0 when none was taken.
  [[nodiscard]] std::int64_t next_chunk() const { return next_chunk_; }

 private:
  // Frames first to first + count - 1 repeat the chunk in front of them; `repeated_before` counts
  // the repeats of the runs in front of this one.
  struct Run {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t repeated_before = 0;
  };

  EmptyChunks empty_ = EmptyChunks::kRepeatThePrevious;
  std::vector<FrameChunk> chunks_;
  std::vector<Run> runs_;
  std::size_t repeated_ = 0;
  std::size_t dropped_ = 0;
  std::int64_t next_chunk_ = 0;
};

}  // namespace aviedit
