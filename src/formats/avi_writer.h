#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"
#include "formats/output_file.h"

namespace aviedit {

// Every video we write: a 4620-byte header region ending with the start of the movi
// list, then the frame chunks ("00dc", size, rows), then the idx1 index. Rows are stored
// bottom-up and padded to 4 bytes; the frame rate is 25 frames per second.
inline constexpr std::int64_t kHeaderRegionBytes = 4620;
// The frame rate every video we write declares.
inline constexpr int kOutputFramesPerSecond = 25;

// The pixel bytes of one stored frame of a w x h picture.
[[nodiscard]] std::uint32_t StoredFrameBytes(std::int32_t width, std::int32_t height);

// Refuses a frame count that an AVI file of this picture size cannot hold.
void CheckVideoFits(std::int64_t frame_count, std::int32_t width, std::int32_t height);

// Writes the header region for `frame_count` frames of the picture `header` describes.
void Aviheaderir(BinaryFile& file, std::int32_t frame_count, const BitmapHeader& header);

// Writes one frame's rows at the current position: bottom row first, padded rows.
void WriteFrame(BinaryFile& file, const FrameBuffer& picture, const BitmapHeader& header);

// Writes the idx1 chunk for `frame_count` frames of width x height pixels.
void idxir(BinaryFile& file, std::int32_t frame_count, std::int32_t width, std::int32_t height);

// A new video written in one pass under a known frame count. Finish() writes the index
// and puts the file in place; a writer destroyed before that leaves no file behind.
class AviWriter {
 public:
  AviWriter(const std::string& target, const BitmapHeader& header, std::int32_t frame_count);

  // Writes the next frame chunk from a top-down picture of the video's size.
  void WriteFrame(const FrameBuffer& picture);
  // Writes the next frame chunk from rows already stored bottom-up and padded.
  void WriteStoredFrame(std::span<const std::uint8_t> rows);
  // Writes the index, leaving only the rename to Finish(): several outputs can be made
  // complete first and then put in place together.
  void WriteIndex();
  void Finish();

  [[nodiscard]] int frames_written() const { return written_; }
  [[nodiscard]] int frame_count() const { return frame_count_; }
  [[nodiscard]] const BitmapHeader& header() const { return header_; }
  [[nodiscard]] std::uint32_t frame_bytes() const { return frame_bytes_; }

 private:
  void BeginChunk();

  OutputFile output_;
  BitmapHeader header_;
  std::int32_t frame_count_;
  std::uint32_t frame_bytes_;
  int written_ = 0;
  bool indexed_ = false;
};

}  // namespace aviedit
