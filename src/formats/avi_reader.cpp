/*
 * Opens a video and turns frame numbers into pixel rows, read into memory or written back in
 * place. Opening rolls back an interrupted change, takes the lock, opens the file and parses its
 * structure, in that order. The 24-bit frame calls then check format and frame number, work out
 * how long the chunk's rows are, and move the rows in one scattered read or gathered write,
 * reversing their order where needed.
 */
#include "formats/avi_reader.h"

#include <cstring>
#include <stdexcept>

#include "formats/errors.h"
#include "formats/rollback_journal.h"

namespace aviedit {

// biHeight is positive in a parsed layout, so a top-down and a bottom-up video of one size match;
// only top_down() tells them apart.
bool HeadersMatch(const BitmapHeader& a, const BitmapHeader& b) {
  return a.biWidth == b.biWidth && a.biHeight == b.biHeight && a.biBitCount == b.biBitCount;
}

namespace {

// The lock of a video opened in `mode`, taken once an interrupted change is rolled back.
FileLock RecoverAndLock(const std::string& path, BinaryFile::Mode mode) {
  static_cast<void>(RecoverInterruptedChange(path));
  return FileLock(
      path, mode == BinaryFile::Mode::kRead ? FileLock::Kind::kShared : FileLock::Kind::kExclusive);
}

}  // namespace

// The initialisers run in the order in which the class declares the members, so moving lock_,
// file_ or layout_ there would open the file before it is locked or parse it before it is open.
AviReader::AviReader(const std::string& path, BinaryFile::Mode mode, const TitleSink& title)
    : lock_(RecoverAndLock(path, mode)), file_(path, mode), layout_(ParseAviLayout(file_, title)) {}

void AviReader::RequireTrueColour() const {
  const BitmapHeader& h = layout_.header;
  if (h.biBitCount == 24 && h.biCompression == 0) return;
  throw Error("Only uncompressed 24-bit videos can be used; this one is " + PictureFormatText(h) +
              ": " + file_.name());
}

void AviReader::CheckFrameNumber(std::int64_t n) const {
  if (n < 0 || n >= frame_count()) {
    const std::string frames = frame_count() == 0
                                   ? "it has no frames"
                                   : "frames 0 to " + std::to_string(frame_count() - 1);
    throw Error("Frame " + std::to_string(n) + " is not in the video (" + frames +
                "): " + file_.name());
  }
}

std::int64_t AviReader::FramePosition(int n) const {
  CheckFrameNumber(n);
  return layout_.frames[static_cast<std::size_t>(n)].data_position;
}

// Judges the row length by the chunk's size, trying padded rows first. With 5 pixels of 3 bytes
// and 4 rows, tight is 15 and padded 16: a chunk of 64 bytes or more gives 16, one of 60 to 63
// gives 15, and a shorter one is refused.
std::size_t AviReader::ChunkRowBytes(int n, std::size_t pixel_bytes) const {
  CheckFrameNumber(n);
  const std::size_t height = static_cast<std::size_t>(layout_.header.biHeight);
  const std::size_t tight = static_cast<std::size_t>(layout_.header.biWidth) * pixel_bytes;
  const std::size_t padded = (tight + 3) / 4 * 4;
  const std::size_t size = layout_.frames[static_cast<std::size_t>(n)].size;
  if (size >= padded * height) return padded;
  if (size >= tight * height) return tight;
  throw Error("Hibas scanline!");
}

void AviReader::ReadFrame(int n, FrameBuffer& out) {
  RequireTrueColour();
  const std::size_t file_row = ChunkRowBytes(n, 3);
  // A buffer of the right size is kept, so a caller can read many frames into one.
  if (out.width() != width() || out.height() != height()) out = FrameBuffer(width(), height());
  const RowSpans rows(out.row(0), out.stride(), out.stride(), file_row, height(), StoredOrder());
  file_.ReadScattered(FramePosition(n), rows.parts());
}

FrameBuffer AviReader::ReadFrame(int n) {
  FrameBuffer out(width(), height());
  ReadFrame(n, out);
  return out;
}

void AviReader::ReadFrameBottomUp(int n, std::span<std::uint8_t> out) {
  RequireTrueColour();
  const std::size_t file_row = ChunkRowBytes(n, 3);
  const std::size_t tight = static_cast<std::size_t>(width()) * 3;
  const std::size_t padded = PaddedRowBytes(width());
  if (out.size() != padded * static_cast<std::size_t>(height())) {
    throw std::logic_error("Internal error: wrong frame buffer size");
  }
  // The buffer's rows run bottom-up: a top-down file's rows go in reversed. Padded rows are
  // read whole and their padding cleared below; tight rows are read into padded places.
  const RowSpans rows(out.data(), padded, file_row, file_row, height(),
                      layout_.top_down ? RowOrder::kReversed : RowOrder::kSame);
  file_.ReadScattered(FramePosition(n), rows.parts());
  // Padding from the file may hold anything, and tight rows leave the buffer's old bytes in the
  // gaps; zeros make equal pictures give equal bytes.
  if (padded != tight) {
    for (int y = 0; y < height(); ++y) {
      std::memset(out.data() + static_cast<std::size_t>(y) * padded + tight, 0, padded - tight);
    }
  }
}

bool AviReader::HoldsStoredRows(int n) const {
  RequireTrueColour();
  const std::size_t tight = static_cast<std::size_t>(width()) * 3;
  // Four pixels make 12 bytes and pass; five make 15 and fail. Once the row needs no padding,
  // ChunkRowBytes gives tight or throws, so a chunk too short raises an error here instead of
  // returning false.
  return !layout_.top_down && tight % 4 == 0 && ChunkRowBytes(n, 3) == tight;
}

// The chunk keeps its place and size. A dropped frame shares its chunk with the frame before it,
// so writing one changes both.
void AviReader::WriteFrame(int n, const FrameBuffer& picture) {
  RequireTrueColour();
  if (picture.width() != width() || picture.height() != height()) {
    throw std::logic_error("Internal error: a frame of another size cannot be written into " +
                           path());
  }
  const std::size_t file_row = ChunkRowBytes(n, 3);
  const RowSpans rows(picture.row(0), picture.stride(), picture.stride(), file_row, height(),
                      StoredOrder());
  file_.WriteGathered(FramePosition(n), rows.parts());
}

// Takes one byte per pixel without looking at biBitCount; the caller must know that the video is
// 8-bit.
std::vector<std::uint8_t> AviReader::ReadIndexedFrame(int n) {
  const std::size_t file_row = ChunkRowBytes(n, 1);
  const std::size_t w = static_cast<std::size_t>(width());
  std::vector<std::uint8_t> out(w * static_cast<std::size_t>(height()));
  const RowSpans rows(out.data(), w, w, file_row, height(), StoredOrder());
  file_.ReadScattered(FramePosition(n), rows.parts());
  return out;
}

}  // namespace aviedit
