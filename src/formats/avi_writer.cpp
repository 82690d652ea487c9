#include "formats/avi_writer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"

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

}  // namespace

std::uint32_t StoredFrameBytes(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint32_t>(PaddedRowBytes(width) * static_cast<std::size_t>(height));
}

void CheckVideoFits(std::int64_t frame_count, std::int32_t width, std::int32_t height) {
  CheckPictureSize(width, height, "the output video");
  if (frame_count < 0) throw Error("A video cannot have a negative number of frames");
  const std::uint64_t per_frame = PaddedRowBytes(width) * static_cast<std::uint64_t>(height) + 24;
  const std::uint64_t riff = 4620 + static_cast<std::uint64_t>(frame_count) * per_frame;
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
  b.U32(FourccValue("RIFF"));
  b.U32(4620 + frames * (s + 24));
  b.U32(FourccValue("AVI "));
  b.U32(FourccValue("LIST"));
  b.U32(4588);
  b.U32(FourccValue("hdrl"));
  b.U32(FourccValue("avih"));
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
  b.U32(FourccValue("LIST"));
  b.U32(static_cast<std::uint32_t>(4604 - b.size()));
  b.U32(FourccValue("strl"));
  b.U32(FourccValue("strh"));
  b.U32(56);
  b.U32(FourccValue("vids"));
  b.U32(FourccValue("DIB "));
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
  b.U32(FourccValue("strf"));
  // The stream format is the 40-byte info header of a bottom-up picture.
  BitmapHeader info = header;
  info.biSize = kInfoHeaderBytes;
  info.biHeight = h;
  b.U32(info.biSize);
  EncodeBitmapHeader(b, info, false);
  b.U32(FourccValue("JUNK"));
  b.U32(static_cast<std::uint32_t>(4604 - b.size()));
  TextRecord(b, kCredit, 0x20);
  TextRecord(b, TimeOfDay(), 0x20);
  b.Fill(0, 4608 - b.size());
  b.U32(FourccValue("LIST"));
  b.U32(frames * (s + 8) + 4);
  b.U32(FourccValue("movi"));
  file.Write(b.bytes());
}

void WriteFrame(BinaryFile& file, const FrameBuffer& picture, const BitmapHeader& header) {
  const int h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (picture.width() != header.biWidth || picture.height() != h) {
    throw Error("Hiba with the scanline");
  }
  static constexpr std::uint8_t kZeros[4] = {0, 0, 0, 0};
  const std::size_t pad = PaddedRowBytes(picture.width()) - picture.stride();
  std::vector<std::span<const std::uint8_t>> parts;
  parts.reserve(static_cast<std::size_t>(h) * 2);
  for (int y = h - 1; y >= 0; --y) {
    parts.emplace_back(picture.row(y), picture.stride());
    if (pad) parts.emplace_back(kZeros, pad);
  }
  file.WriteGathered(file.Position(), parts);
  file.Skip(
      static_cast<std::int64_t>(PaddedRowBytes(picture.width()) * static_cast<std::size_t>(h)));
}

void idxir(BinaryFile& file, std::int32_t frame_count, std::int32_t width, std::int32_t height) {
  const std::uint32_t s = StoredFrameBytes(width, height);
  ByteSink b;
  b.U32(FourccValue("idx1"));
  b.U32(static_cast<std::uint32_t>(frame_count) * 16);
  for (std::int32_t k = 0; k < frame_count; ++k) {
    b.U32(FourccValue("00dc"));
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
    throw Error("Internal error: more frames than the header declares: " + output_.target());
  }
  const std::uint8_t chunk[8] = {'0',
                                 '0',
                                 'd',
                                 'c',
                                 static_cast<std::uint8_t>(frame_bytes_),
                                 static_cast<std::uint8_t>(frame_bytes_ >> 8),
                                 static_cast<std::uint8_t>(frame_bytes_ >> 16),
                                 static_cast<std::uint8_t>(frame_bytes_ >> 24)};
  output_.file().Write(chunk);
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
    throw Error("Internal error: " + std::to_string(written_) + " frames written, " +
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
