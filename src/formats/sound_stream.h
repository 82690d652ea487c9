#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/frame_table.h"

// A sound stream of a video: its format as the strf chunk gives it (WAVEFORMATEX) and its
// chunks in the order they play.

namespace aviedit {

// The WAVEFORMATEX fields of a sound stream, and the strf bytes as stored.
struct SoundFormat {
  std::uint16_t format_tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_second = 0;
  std::uint32_t bytes_per_second = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
  std::vector<std::uint8_t> strf;

  // Plain PCM samples (tag 1, or the extensible format with the PCM sub-format) of 1 to 4
  // bytes a value at 1000 samples a second or more, which can be cut and mixed at any sample.
  [[nodiscard]] bool IsPcm() const;
};

// The format that strf data of at least 16 bytes gives.
[[nodiscard]] SoundFormat DecodeSoundFormat(std::span<const std::uint8_t> strf);

// The smallest strf a sound stream can have.
inline constexpr std::size_t kWaveFormatBytes = 16;

struct SoundStream {
  int stream_number = 0;  // its number in the chunk codes ("01wb")
  AviStreamHeader strh;
  SoundFormat format;
  std::vector<FrameChunk> chunks;
  // Where its OpenDML super index (indx) holds its data; -1: it has none.
  std::int64_t super_index_data = -1;
  std::uint32_t super_index_size = 0;

  // The bytes of all its chunks.
  [[nodiscard]] std::uint64_t bytes() const;
  // Whole samples in its chunks (PCM), bytes / block align.
  [[nodiscard]] std::uint64_t samples() const;
};

// "NNwb" of a stream.
[[nodiscard]] std::uint32_t SoundCodeOf(int stream_number);

// A line that tells a sound stream as `info` prints it: format tag, channels, rate, bits,
// bytes and duration in seconds.
[[nodiscard]] std::string DescribeSound(const SoundStream& sound);

}  // namespace aviedit
