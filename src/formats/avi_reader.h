#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/avi_layout.h"
#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/file_lock.h"
#include "formats/frame_buffer.h"
#include "formats/row_spans.h"

namespace aviedit {

// True when both pictures have the same width, height and bit count.
[[nodiscard]] bool HeadersMatch(const BitmapHeader& a, const BitmapHeader& b);

// An opened video: its structure read once, its frames reached by number. Opening it first
// rolls back a change that a crash cut short, then locks it while it is open: shared for
// reading, exclusive for writing in place (see FileLock).
class AviReader {
 public:
  explicit AviReader(const std::string& path, BinaryFile::Mode mode = BinaryFile::Mode::kRead,
                     const TitleSink& title = {});

  [[nodiscard]] const std::string& path() const { return file_.name(); }
  [[nodiscard]] const BitmapHeader& header() const { return layout_.header; }
  [[nodiscard]] const AviMainHeader& main_header() const { return layout_.main; }
  [[nodiscard]] const AviStreamHeader& stream_header() const { return layout_.stream; }
  [[nodiscard]] const AviLayout& layout() const { return layout_; }
  [[nodiscard]] bool top_down() const { return layout_.top_down; }
  [[nodiscard]] int width() const { return layout_.header.biWidth; }
  [[nodiscard]] int height() const { return layout_.header.biHeight; }
  [[nodiscard]] int frame_count() const { return static_cast<int>(layout_.frames.size()); }
  [[nodiscard]] MoviRange movi() const { return layout_.movi; }

  // Refuses a video that is not uncompressed 24-bit, naming the file.
  void RequireTrueColour() const;
  // Refuses a frame number outside the video.
  void CheckFrameNumber(std::int64_t n) const;

  // The position of frame n's pixel data.
  [[nodiscard]] std::int64_t FramePosition(int n) const;
  // Frame n as a top-down picture. A chunk too short for its rows: "Hibas scanline!".
  void ReadFrame(int n, FrameBuffer& out);
  [[nodiscard]] FrameBuffer ReadFrame(int n);
  // Frame n's rows as an output video stores them: bottom-up, padded to 4 bytes.
  void ReadFrameBottomUp(int n, std::span<std::uint8_t> out);
  // True when frame n's chunk holds exactly the bytes ReadFrameBottomUp gives (bottom-up rows
  // that need no padding), so that a copy can take them as they are.
  [[nodiscard]] bool HoldsStoredRows(int n) const;
  // Overwrites frame n in place, in the file's own row order and padding.
  void WriteFrame(int n, const FrameBuffer& picture);
  // An 8-bit frame's indices as a top-down picture, one byte per pixel (the preview).
  [[nodiscard]] std::vector<std::uint8_t> ReadIndexedFrame(int n);

  [[nodiscard]] BinaryFile& file() { return file_; }
  [[nodiscard]] const BinaryFile& file() const { return file_; }

 private:
  // The row length in the chunk: padded rows, or tight rows when a writer stored them so.
  [[nodiscard]] std::size_t ChunkRowBytes(int n, std::size_t pixel_bytes) const;
  // How the file's rows hold the rows of a top-down picture.
  [[nodiscard]] RowOrder StoredOrder() const {
    return layout_.top_down ? RowOrder::kSame : RowOrder::kReversed;
  }

  FileLock lock_;
  BinaryFile file_;
  AviLayout layout_;
};

}  // namespace aviedit
