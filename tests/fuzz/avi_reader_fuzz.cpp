// Feeds arbitrary bytes to the video reader the way the commands use it: open, check the
// picture format, read every frame top-down and bottom-up, and the record-filling calls.
// Only the reader's own refusals (aviedit::Error) are expected; anything else is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "formats/sound_reader.h"
#include "memory_file.h"

using namespace aviedit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile memory;
  const std::string& path = memory.Fill(data, size);

  try {
    BinaryFile file(path, BinaryFile::Mode::kRead);
    AviLayout layout;
    ReadAviHeaders(file, layout);
    (void)FindMoviList(file);
  } catch (const Error&) {
  }

  try {
    AviReader reader(path);
    // Every sound stream's bytes, a piece at a time, as the commands copy and mix them.
    for (const SoundStream& sound : reader.layout().sounds) {
      (void)DescribeSound(sound);
      const SoundReader bytes(reader.file(), sound);
      std::vector<std::uint8_t> piece(4096);
      for (std::uint64_t at = 0; at < bytes.size() && at < (1u << 20); at += piece.size()) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bytes.size() - at));
        try {
          bytes.Read(at, std::span(piece).first(n));
        } catch (const Error&) {
        }
      }
    }
    if (reader.header().biBitCount == 8) {
      for (int k = 0; k < reader.frame_count(); ++k) {
        try {
          (void)reader.ReadIndexedFrame(k);
        } catch (const Error&) {
        }
      }
    }
    reader.RequireTrueColour();
    FrameBuffer frame;
    std::vector<std::uint8_t> stored(PaddedRowBytes(reader.width()) *
                                     static_cast<std::size_t>(reader.height()));
    for (int k = 0; k < reader.frame_count(); ++k) {
      try {
        reader.ReadFrame(k, frame);
        reader.ReadFrameBottomUp(k, stored);
      } catch (const Error&) {
      }
    }
  } catch (const Error&) {
  }
  return 0;
}
