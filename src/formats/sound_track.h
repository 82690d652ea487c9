#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/binary_file.h"
#include "formats/bytes.h"

// The sound stream of a video we write: its headers, the bytes of each of its chunks, and
// where those bytes come from.

namespace aviedit {

// Gives the data of the sound chunks, one after the other.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Writes the `bytes` data bytes of sound chunk k at the file's current position.
  virtual void WriteChunk(std::size_t k, std::uint32_t bytes, BinaryFile& out) = 0;
};

struct SoundTrack {
  std::vector<std::uint8_t> strf;  // the WAVEFORMATEX as written
  std::string handler = std::string(4, '\0');
  std::uint32_t scale = 1;  // strh dwScale, dwRate, dwSampleSize and dwLength
  std::uint32_t rate = 0;
  std::uint32_t sample_size = 0;
  std::uint32_t length = 0;
  std::vector<std::uint32_t> chunk_bytes;  // sound chunk k follows frame k
  std::shared_ptr<SoundSource> source;

  // True when there is sound to write.
  [[nodiscard]] bool present() const { return !chunk_bytes.empty() && source != nullptr; }
};

// Every sound chunk's code.
inline constexpr std::uint32_t kSoundCode = 0x62773130;  // "01wb"

// The bytes of the sound stream's "LIST strl" without a super index.
[[nodiscard]] std::int64_t SoundStrlBytes(const SoundTrack& sound);

// Writes the sound stream's "LIST strl": strh ("auds"), strf, and, when `super_index` holds
// bytes, those as its super index.
void SoundStreamList(ByteSink& b, const SoundTrack& sound,
                     const std::vector<std::uint8_t>& super_index = {});

}  // namespace aviedit
