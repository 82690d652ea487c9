/*
 * Decodes the stream and main header records from chunk data by fixed little-endian offsets. Both
 * decoders first bring the data to 56 bytes, so a short chunk reads as zeros and a long one loses
 * its tail.
 */
#include "formats/avi_headers.h"

#include <algorithm>

#include "formats/bytes.h"
#include "formats/fourcc.h"

namespace aviedit {
namespace {

// The first 56 bytes of a header chunk's data, zeros behind a shorter one.
std::array<std::uint8_t, 56> HeaderBytes(std::span<const std::uint8_t> data) {
  // Starts zeroed, and the copy stops at the shorter of the two lengths, so no load below can run
  // past the data.
  std::array<std::uint8_t, 56> b{};
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), b.size()), b.begin());
  return b;
}

}  // namespace

AviStreamHeader DecodeStreamHeader(std::span<const std::uint8_t> data, std::uint32_t cb) {
  const std::array<std::uint8_t, 56> b = HeaderBytes(data);
  AviStreamHeader s;
  // The size comes from the caller, since the data may be only part of the chunk.
  s.cb = cb;
  s.fccType = FourccText(LoadU32(b, 0));
  s.fccHandler = FourccText(LoadU32(b, 4));
  s.dwFlags = LoadU32(b, 8);
  s.wPriorityLanguage = LoadU32(b, 12);
  s.dwInitialFrames = LoadU32(b, 16);
  s.dwScale = LoadU32(b, 20);
  s.dwRate = LoadU32(b, 24);
  s.dwStart = LoadU32(b, 28);
  s.dwLength = LoadU32(b, 32);
  s.dwSuggestedBufferSize = LoadU32(b, 36);
  s.dwQuality = LoadU32(b, 40);
  s.dwSampleSize = LoadU32(b, 44);
  for (std::size_t i = 0; i < 4; ++i) {
    // The rectangle's sides are signed: a stored 0xFFFF becomes -1. The last one starts at byte 54
    // and ends the record.
    s.rcFrame[i] = static_cast<std::int16_t>(LoadU16(b, 48 + 2 * i));
  }
  return s;
}

AviMainHeader DecodeMainHeader(std::span<const std::uint8_t> data, std::uint32_t cb) {
  const std::array<std::uint8_t, 56> b = HeaderBytes(data);
  AviMainHeader m;
  m.cb = cb;
  m.dwMicroSecPerFrame = LoadU32(b, 0);
  m.dwMaxBytesPerSec = LoadU32(b, 4);
  m.dwPaddingGranularity = LoadU32(b, 8);
  m.dwFlags = LoadU32(b, 12);
  m.dwTotalFrames = LoadU32(b, 16);
  m.dwInitialFrames = LoadU32(b, 20);
  m.dwStreams = LoadU32(b, 24);
  m.dwSuggestedBufferSize = LoadU32(b, 28);
  m.dwWidth = LoadU32(b, 32);
  m.dwHeight = LoadU32(b, 36);
  // Bytes 40 to 55, the end of the record.
  for (std::size_t i = 0; i < 4; ++i) m.dwReserved[i] = LoadU32(b, 40 + 4 * i);
  return m;
}

}  // namespace aviedit
