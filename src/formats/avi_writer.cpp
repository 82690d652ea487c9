#include "formats/avi_writer.h"

#include <ctime>
#include <stdexcept>

#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/row_spans.h"

namespace aviedit {
namespace {

constexpr char kCredit[] = "The video has made by Varnoquelidexor  ";
static_assert(sizeof kCredit - 1 == 39);

std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return std::string(text, n);
}

// A text record: a length byte, up to 40 characters, blanks to byte 40 and a filler byte.
void TextRecord(ByteSink& sink, std::string text, std::uint8_t blank) {
  if (text.size() > 40) text.resize(40);
  sink.U8(static_cast<std::uint8_t>(text.size()));
  sink.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (text.size() < 39) sink.Fill(blank, 39 - text.size());
  if (text.size() < 40) sink.U8(0);
}

constexpr std::uint32_t kRegion = static_cast<std::uint32_t>(kHeaderRegionBytes);
// The "LIST" size "movi" that ends the header region; the lists before it run up to it.
constexpr std::uint32_t kMoviListAt = kRegion - 12;
// Every frame chunk's code.
constexpr std::uint32_t kFrameCode = FourccValue("00dc");

// The size field of a list or chunk whose data runs from behind that field to kMoviListAt.
std::uint32_t SizeToMoviList(const ByteSink& b) {
  return kMoviListAt - static_cast<std::uint32_t>(b.size() + 4);
}

void MainHeader(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h) {
  fourccir(b, FourccValue("avih"));
  b.U32(56);
  b.U32(1000000 / kOutputFramesPerSecond);  // microseconds per frame
  b.U32(0);
  b.U32(0);
  b.U32(16);  // the file has an index
  b.U32(frames);
  b.U32(0);
  b.U32(1);
  b.U32(0);
  b.I32(w);
  b.I32(h);
  b.Fill(0, 16);
}

void StreamHeader(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h) {
  fourccir(b, FourccValue("strh"));
  b.U32(56);
  fourccir(b, FourccValue("vids"));
  fourccir(b, FourccValue("DIB "));
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U32(0);
  b.U32(1);                       // dwScale
  b.U32(kOutputFramesPerSecond);  // dwRate
  b.U32(0);
  b.U32(frames);
  b.U32(0);
  b.U32(0xFFFFFFFF);
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U16(static_cast<std::uint16_t>(w));
  b.U16(static_cast<std::uint16_t>(h));
}

// The stream format is the 40-byte info header of a bottom-up picture.
void StreamFormat(ByteSink& b, const BitmapHeader& header, std::int32_t h) {
  fourccir(b, FourccValue("strf"));
  BitmapHeader info = header;
  info.biSize = kInfoHeaderBytes;
  info.biHeight = h;
  b.U32(info.biSize);
  EncodeBitmapHeader(b, info, false);
}

// A JUNK chunk with the credit and the time of writing, zeros up to the movi list.
void CreditJunk(ByteSink& b) {
  fourccir(b, FourccValue("JUNK"));
  b.U32(SizeToMoviList(b));
  TextRecord(b, kCredit, 0x20);
  TextRecord(b, TimeOfDay(), 0x20);
  b.Fill(0, kMoviListAt - b.size());
}

}  // namespace

std::uint32_t StoredFrameBytes(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint32_t>(PaddedRowBytes(width) * static_cast<std::size_t>(height));
}

void CheckVideoFits(std::int64_t frame_count, std::int32_t width, std::int32_t height) {
  CheckPictureSize(width, height, "the output video");
  if (frame_count < 0) throw Error("A video cannot have a negative number of frames");
  const std::uint64_t per_frame = PaddedRowBytes(width) * static_cast<std::uint64_t>(height) + 24;
  const std::uint64_t riff =
      kHeaderRegionBytes + static_cast<std::uint64_t>(frame_count) * per_frame;
  if (riff > 0xFFFFFFF0u) {
    throw Error("The output would be larger than an AVI file can hold (" +
                std::to_string(frame_count) + " frames of " + std::to_string(width) + " x " +
                std::to_string(height) + ")");
  }
}

void Aviheaderir(BinaryFile& file, std::int32_t frame_count, const BitmapHeader& header) {
  const std::int32_t w = header.biWidth;
  const std::int32_t h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  CheckVideoFits(frame_count, w, h);
  const std::uint32_t s = StoredFrameBytes(w, h);
  const std::uint32_t frames = static_cast<std::uint32_t>(frame_count);

  ByteSink b;
  fourccir(b, FourccValue("RIFF"));
  b.U32(kRegion + frames * (s + 24));
  fourccir(b, FourccValue("AVI "));
  fourccir(b, FourccValue("LIST"));
  b.U32(kMoviListAt - 20);  // hdrl runs from behind this field to the movi list
  fourccir(b, FourccValue("hdrl"));
  MainHeader(b, frames, w, h);
  fourccir(b, FourccValue("LIST"));
  b.U32(SizeToMoviList(b));
  fourccir(b, FourccValue("strl"));
  StreamHeader(b, frames, w, h);
  StreamFormat(b, header, h);
  CreditJunk(b);
  fourccir(b, FourccValue("LIST"));
  b.U32(frames * (s + 8) + 4);
  fourccir(b, FourccValue("movi"));
  file.Write(b.bytes());
}

void WriteFrame(BinaryFile& file, const FrameBuffer& picture, const BitmapHeader& header) {
  const int h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (picture.width() != header.biWidth || picture.height() != h) {
    throw Error("Hiba with the scanline");
  }
  const std::size_t stored_row = PaddedRowBytes(picture.width());
  const RowSpans rows(picture.row(0), picture.stride(), picture.stride(), stored_row, h,
                      RowOrder::kReversed);
  file.WriteGathered(file.Position(), rows.parts());
  file.Skip(static_cast<std::int64_t>(stored_row * static_cast<std::size_t>(h)));
}

void idxir(BinaryFile& file, std::int32_t frame_count, std::int32_t width, std::int32_t height) {
  const std::uint32_t s = StoredFrameBytes(width, height);
  ByteSink b;
  fourccir(b, FourccValue("idx1"));
  b.U32(static_cast<std::uint32_t>(frame_count) * 16);
  for (std::int32_t k = 0; k < frame_count; ++k) {
    fourccir(b, kFrameCode);
    b.U32(16);
    b.U32(4 + static_cast<std::uint32_t>(k) * (s + 8));
    b.U32(s);
  }
  file.Write(b.bytes());
}

AviWriter::AviWriter(const std::string& target, const BitmapHeader& header,
                     std::int32_t frame_count)
    : output_(target), header_(header), frame_count_(frame_count), frame_bytes_(0) {
  if (header_.biHeight < 0) header_.biHeight = -header_.biHeight;
  Aviheaderir(output_.file(), frame_count, header_);
  frame_bytes_ = StoredFrameBytes(header_.biWidth, header_.biHeight);
}

void AviWriter::BeginChunk() {
  if (written_ >= frame_count_) {
    throw std::logic_error("Internal error: more frames than the header declares: " +
                           output_.target());
  }
  fourccir(output_.file(), kFrameCode);
  output_.file().WriteU32(frame_bytes_);
}

void AviWriter::WriteFrame(const FrameBuffer& picture) {
  BeginChunk();
  aviedit::WriteFrame(output_.file(), picture, header_);
  ++written_;
}

void AviWriter::WriteStoredFrame(std::span<const std::uint8_t> rows) {
  if (rows.size() != frame_bytes_) throw Error("Hiba with the scanline");
  BeginChunk();
  output_.file().Write(rows);
  ++written_;
}

void AviWriter::WriteIndex() {
  if (indexed_) return;
  if (written_ != frame_count_) {
    throw std::logic_error("Internal error: " + std::to_string(written_) + " frames written, " +
                           std::to_string(frame_count_) + " declared: " + output_.target());
  }
  idxir(output_.file(), frame_count_, header_.biWidth, header_.biHeight);
  indexed_ = true;
}

void AviWriter::Finish() {
  WriteIndex();
  output_.Commit();
}

}  // namespace aviedit
