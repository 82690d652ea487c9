#pragma once

#include <cstdint>
#include <vector>

// Where every piece of a video we write will stand, decided from the frame size and count
// alone before the first byte is written.

namespace aviedit {

// The most bytes one RIFF form of a video we write may take: an output that fits in it keeps
// the 4620-byte layout; a larger one goes on in "RIFF AVIX" forms of at most this size.
inline constexpr std::int64_t kRiffLimit = std::int64_t{1} << 30;

// One RIFF form of the file and the frames it holds.
struct RiffPart {
  std::int32_t first_frame = 0;
  std::int32_t frame_count = 0;
  std::int64_t start = 0;        // where its "RIFF" code stands
  std::int64_t movi_start = 0;   // just behind the "movi" code of its movi list
  std::int64_t index_start = 0;  // where its ix00 standard index stands (OpenDML only)
  std::int64_t bytes = 0;        // the whole form, its 8-byte header included

  [[nodiscard]] std::int64_t end() const { return start + bytes; }
};

// The layout of a new video: the 4620-byte layout in one RIFF form, or OpenDML with a first
// "RIFF AVI " (header lists, movi list with an ix00, idx1) and "RIFF AVIX" extensions (movi
// list with an ix00 each).
struct AviPlan {
  bool open_dml = false;
  std::uint32_t frame_bytes = 0;  // the pixel bytes of one frame chunk
  std::int32_t frame_count = 0;
  std::int64_t header_bytes = 0;  // from the file start to the first frame chunk
  std::vector<RiffPart> parts;

  [[nodiscard]] std::int64_t file_bytes() const { return parts.back().end(); }
  // Where frame n's chunk (its code) begins.
  [[nodiscard]] std::int64_t ChunkPosition(std::int32_t n) const;
};

// The bytes in front of the first frame chunk of an OpenDML file whose super index lists
// `parts` standard indexes.
[[nodiscard]] std::int64_t OpenDmlHeaderBytes(std::int64_t parts);

// Lays out `frame_count` frames of `frame_bytes` each: the 4620-byte layout when the whole
// file fits in `riff_limit` bytes, otherwise OpenDML forms of at most `riff_limit` bytes each
// (at least one frame in each, whatever its size). The limit exists for the tests, which lay
// small videos out in several forms; it must lie between 4 KiB and 2 GiB.
[[nodiscard]] AviPlan PlanAviFile(std::uint32_t frame_bytes, std::int32_t frame_count,
                                  std::int64_t riff_limit = kRiffLimit);

}  // namespace aviedit
