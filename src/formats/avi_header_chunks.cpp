/*
 * Writes the fixed-layout header chunks of an AVI file and the two text records. Each chunk's size
 * goes out before its fields, so the fields written after it must add up to exactly that number,
 * or a reader will look for the next chunk in the wrong place.
 */
#include "formats/avi_header_chunks.h"

#include <ctime>

#include "formats/fourcc.h"

namespace aviedit {
namespace {

constexpr char kCredit[] = "The video has made by Varnoquelidexor  ";
// With 39 characters, the length byte and the filler byte fill the record's 41 bytes exactly.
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
  // Every length comes to 41 bytes: the 8 characters of a time take 1 + 8 + 31 blanks + 1 filler,
  // and a text of 40 takes 1 + 40 with no filler.
  if (text.size() > 40) text.resize(40);
  sink.U8(static_cast<std::uint8_t>(text.size()));
  sink.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (text.size() < 39) sink.Fill(blank, 39 - text.size());
  if (text.size() < 40) sink.U8(0);
}

}  // namespace

void MainHeaderChunk(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h,
                     std::uint32_t streams) {
  fourccir(b, FourccValue("avih"));
  // Ten 4-byte fields and 16 reserved bytes.
  b.U32(56);
  b.U32(1000000 / kOutputFramesPerSecond);  // microseconds per frame
  b.U32(0);
  b.U32(0);
  b.U32(16);  // the file has an index
  b.U32(frames);
  b.U32(0);
  b.U32(streams);
  b.U32(0);
  b.I32(w);
  b.I32(h);
  b.Fill(0, 16);
}

void StreamHeaderChunk(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h) {
  fourccir(b, FourccValue("strh"));
  b.U32(56);
  fourccir(b, FourccValue("vids"));
  fourccir(b, FourccValue("DIB "));
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U32(0);
  // Rate divided by scale gives frames per second, 25 / 1, which agrees with the 40000
  // microseconds in avih.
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

void StreamFormatChunk(ByteSink& b, const BitmapHeader& header, std::int32_t h) {
  fourccir(b, FourccValue("strf"));
  // Works on a copy, so the caller's header keeps its own size and height.
  BitmapHeader info = header;
  info.biSize = kInfoHeaderBytes;
  info.biHeight = h;
  // The chunk's size equals the info header's: no palette follows.
  b.U32(info.biSize);
  EncodeBitmapHeader(b, info, false);
}

void CreditRecords(ByteSink& b) {
  TextRecord(b, kCredit, 0x20);
  TextRecord(b, TimeOfDay(), 0x20);
}

}  // namespace aviedit
