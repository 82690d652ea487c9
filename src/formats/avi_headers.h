#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace aviedit {

// The avih values of a video, as stored.
struct AviMainHeader {
  std::uint32_t cb = 0;
  std::uint32_t dwMicroSecPerFrame = 0;
  std::uint32_t dwMaxBytesPerSec = 0;
  std::uint32_t dwPaddingGranularity = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwTotalFrames = 0;
  std::uint32_t dwInitialFrames = 0;
  std::uint32_t dwStreams = 0;
  std::uint32_t dwSuggestedBufferSize = 0;
  std::uint32_t dwWidth = 0;
  std::uint32_t dwHeight = 0;
  std::array<std::uint32_t, 4> dwReserved{};
};

// The strh values of the video stream, as stored.
struct AviStreamHeader {
  std::uint32_t cb = 0;
  std::string fccType = std::string(4, '\0');
  std::string fccHandler = std::string(4, '\0');
  std::uint32_t dwFlags = 0;
  std::uint32_t wPriorityLanguage = 0;  // wPriority in the low half, wLanguage in the high
  std::uint32_t dwInitialFrames = 0;
  std::uint32_t dwScale = 0;
  std::uint32_t dwRate = 0;
  std::uint32_t dwStart = 0;
  std::uint32_t dwLength = 0;
  std::uint32_t dwSuggestedBufferSize = 0;
  std::uint32_t dwQuality = 0;
  std::uint32_t dwSampleSize = 0;
  std::array<std::int16_t, 4> rcFrame{};  // left, top, right, bottom
};

// Where a video's movi data lies: MoviStart just behind the "movi" code, MoviEnd where
// the list's data ends.
struct MoviRange {
  std::int64_t MoviEnd = 0;
  std::int64_t MoviStart = 0;
};

// The records decoded from the data of an strh or avih chunk (`cb` its stored size); data
// shorter than the record leaves the missing fields 0.
[[nodiscard]] AviStreamHeader DecodeStreamHeader(std::span<const std::uint8_t> data,
                                                 std::uint32_t cb);
[[nodiscard]] AviMainHeader DecodeMainHeader(std::span<const std::uint8_t> data, std::uint32_t cb);

}  // namespace aviedit
