#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"

namespace aviedit {

// Receives the first code of a file read as a video (the window shows it as its title).
using TitleSink = std::function<void(const std::string&)>;

// One frame chunk of the video stream: where its data begins and how many bytes it holds.
struct FrameChunk {
  std::int64_t data_position = 0;
  std::uint32_t size = 0;
};

// Everything the reader learns from a file's structure.
struct AviLayout {
  BitmapHeader header;  // the strf info header, biHeight made positive
  bool top_down = false;
  AviStreamHeader stream;
  AviMainHeader main;
  std::vector<std::uint8_t> palette;  // strf bytes behind the info header
  int stream_number = 0;              // the video stream's number in the chunk codes
  MoviRange movi;                     // the first movi list
  std::vector<FrameChunk> frames;     // the video stream's frame chunks in order
};

// Reads a RIFF AVI file's structure: the header lists, the movi list wherever it stands
// (also in OpenDML "AVIX" extensions), and the video frames from idx1 (offsets from the
// movi code or the file start) or, without a usable index, by walking the movi lists,
// "LIST rec " groups included. Chunks of other streams, JUNK, INFO, vprp and odml chunks
// are passed over. Refuses what is not an AVI ("Nem Avi file!") and damaged structure.
AviLayout ParseAviLayout(BinaryFile& file, const TitleSink& title = {});

// Fills the three records from the file's header lists and gives the title its first code.
void ReadAviHeaders(BinaryFile& file, BitmapHeader& header, AviStreamHeader& stream,
                    AviMainHeader& main, const TitleSink& title = {});

// Where the file's movi data lies; leaves the file at MoviStart.
MoviRange FindMoviList(BinaryFile& file, const TitleSink& title = {});

// True when both pictures have the same width, height and bit count.
bool HeadersMatch(const BitmapHeader& a, const BitmapHeader& b);

// An opened video: its structure read once, its frames reached by number.
class AviReader {
 public:
  explicit AviReader(const std::string& path, BinaryFile::Mode mode = BinaryFile::Mode::kRead,
                     const TitleSink& title = {});

  const std::string& path() const { return file_.name(); }
  const BitmapHeader& header() const { return layout_.header; }
  const AviMainHeader& main_header() const { return layout_.main; }
  const AviStreamHeader& stream_header() const { return layout_.stream; }
  const AviLayout& layout() const { return layout_; }
  bool top_down() const { return layout_.top_down; }
  int width() const { return layout_.header.biWidth; }
  int height() const { return layout_.header.biHeight; }
  int frame_count() const { return static_cast<int>(layout_.frames.size()); }
  MoviRange movi() const { return layout_.movi; }

  // Refuses a video that is not uncompressed 24-bit, naming the file.
  void RequireTrueColour() const;
  // Refuses a frame number outside the video.
  void CheckFrameNumber(std::int64_t n) const;

  // The position of frame n's pixel data.
  std::int64_t FramePosition(int n) const;
  // Frame n as a top-down picture. A chunk too short for its rows: "Hibas scanline!".
  void ReadFrame(int n, FrameBuffer& out);
  FrameBuffer ReadFrame(int n);
  // Frame n's rows as an output video stores them: bottom-up, padded to 4 bytes.
  void ReadFrameBottomUp(int n, std::span<std::uint8_t> out);
  // Overwrites frame n in place, in the file's own row order and padding.
  void WriteFrame(int n, const FrameBuffer& picture);
  // An 8-bit frame's indices as a top-down picture, one byte per pixel (the preview).
  std::vector<std::uint8_t> ReadIndexedFrame(int n);

  BinaryFile& file() { return file_; }

 private:
  // The row length in the chunk: padded rows, or tight rows when a writer stored them so.
  std::size_t ChunkRowBytes(int n, std::size_t pixel_bytes) const;
  std::vector<std::span<std::uint8_t>> RowParts(int n, std::uint8_t* top_row, std::size_t stride,
                                                std::size_t row_bytes, std::size_t file_row_bytes,
                                                bool want_bottom_up);

  BinaryFile file_;
  AviLayout layout_;
  std::vector<std::uint8_t> padding_;
};

}  // namespace aviedit
