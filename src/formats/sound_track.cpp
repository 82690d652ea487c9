/*
 * Serializes a sound stream's AVI header list, whose size SoundStrlBytes computes before anything
 * is written, so a change to the fields must be matched there.
 */
#include "formats/sound_track.h"

#include <algorithm>

#include "formats/fourcc.h"

namespace aviedit {

std::int64_t SoundStrlBytes(const SoundTrack& sound) {
  const auto strf = static_cast<std::int64_t>(sound.strf.size());
  // List header, strh chunk, strf header, then strf padded to even: an 18-byte strf gives 102.
  return 12 + 64 + 8 + strf + (strf & 1);
}

void SoundStreamList(ByteSink& b, const SoundTrack& sound,
                     const std::vector<std::uint8_t>& super_index) {
  const auto bytes = SoundStrlBytes(sound) + static_cast<std::int64_t>(super_index.size());
  fourccir(b, FourccValue("LIST"));
  b.U32(static_cast<std::uint32_t>(bytes - 8));
  fourccir(b, FourccValue("strl"));
  fourccir(b, FourccValue("strh"));
  b.U32(56);
  fourccir(b, FourccValue("auds"));
  b.Bytes({reinterpret_cast<const std::uint8_t*>(sound.handler.data()), 4});
  b.U32(0);  // flags
  b.U32(0);  // priority and language
  b.U32(0);  // initial frames
  b.U32(sound.scale);
  b.U32(sound.rate);
  b.U32(0);  // start
  b.U32(sound.length);
  // The largest chunk; chunk_bytes must not be empty, as the maximum is dereferenced.
  b.U32(*std::max_element(sound.chunk_bytes.begin(), sound.chunk_bytes.end()));
  b.U32(0xFFFFFFFF);  // quality
  b.U32(sound.sample_size);
  b.Fill(0, 8);  // rcFrame
  fourccir(b, FourccValue("strf"));
  b.U32(static_cast<std::uint32_t>(sound.strf.size()));
  b.Bytes(sound.strf);
  if (sound.strf.size() & 1) b.U8(0);
  // Written as is, so it must already include its own chunk header.
  b.Bytes(super_index);
}

}  // namespace aviedit
