#pragma once

#include <cstdint>
#include <utility>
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
  // The sound chunks behind its frames, and where their ix01 stands (OpenDML with sound
  // chunks in the form only).
  std::int32_t first_sound = 0;
  std::int32_t sound_count = 0;
  std::int64_t sound_index_start = 0;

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
  // A second stream of sound chunks ("01wb"): sound chunk k stands right behind frame k's
  // chunk, and those beyond the last frame behind the last frame's. Empty: no sound stream.
  std::vector<std::uint32_t> sound_bytes;
  std::vector<std::int64_t> frame_at;  // with sound: where each frame's chunk begins
  std::vector<std::int64_t> sound_at;  // with sound: where each sound chunk begins

  [[nodiscard]] bool has_sound() const { return !sound_bytes.empty(); }
  [[nodiscard]] std::int64_t file_bytes() const { return parts.back().end(); }
  // Where frame n's chunk (its code) begins.
  [[nodiscard]] std::int64_t ChunkPosition(std::int32_t n) const;
  // The sound chunks that stand behind frame n's chunk: [first, end).
  [[nodiscard]] std::pair<std::int32_t, std::int32_t> SoundBehindFrame(std::int32_t n) const;
};

// The bytes a chunk of `data` bytes takes in a file, its header and pad byte included.
[[nodiscard]] constexpr std::int64_t ChunkBytes(std::uint32_t data) {
  return 8 + std::int64_t{data} + (data & 1);
}

// The bytes in front of the first frame chunk of an OpenDML file whose super index lists
// `parts` standard indexes.
[[nodiscard]] std::int64_t OpenDmlHeaderBytes(std::int64_t parts);

// Lays out `frame_count` frames of `frame_bytes` each: the 4620-byte layout when the whole
// file fits in `riff_limit` bytes, otherwise OpenDML forms of at most `riff_limit` bytes each
// (at least one frame in each, whatever its size). The limit exists for the tests, which lay
// small videos out in several forms; it must lie between 4 KiB and 2 GiB.
[[nodiscard]] AviPlan PlanAviFile(std::uint32_t frame_bytes, std::int32_t frame_count,
                                  std::int64_t riff_limit = kRiffLimit);

// The same with a sound stream of chunks of `sound_bytes` each (none when the video has no
// frames), whose strl takes `sound_strl_bytes` in the header of the 4620-byte layout and
// `sound_strl_bytes` plus its super index in an OpenDML header. Every piece of the file then
// stands where the frame and sound chunks before it put it.
[[nodiscard]] AviPlan PlanAviFileWithSound(std::uint32_t frame_bytes, std::int32_t frame_count,
                                           std::vector<std::uint32_t> sound_bytes,
                                           std::int64_t sound_strl_bytes,
                                           std::int64_t riff_limit = kRiffLimit);

// A super index's bytes with room for `entries` entries.
[[nodiscard]] constexpr std::int64_t SuperIndexBytes(std::int64_t entries) {
  return 32 + 16 * entries;
}

}  // namespace aviedit
