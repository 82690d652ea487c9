// Feeds arbitrary bytes to the in-place write path as the frame effects use it: a video that
// opens for writing without repairs has every frame read, changed and written back. Every
// byte outside the frame chunks' data must stay as it was; a write anywhere else is a fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "memory_file.h"

using namespace aviedit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile memory;
  const std::string& path = memory.Fill(data, size);
  std::vector<bool> frame_byte(size, false);
  try {
    AviReader video(path, BinaryFile::Mode::kReadWrite);
    if (!video.layout().repairs.empty() || video.layout().dropped_frames > 0) return 0;
    video.RequireTrueColour();
    for (const FrameChunk& f : video.layout().frames.chunks()) {
      for (std::int64_t at = f.data_position; at < f.data_position + f.size; ++at) {
        if (at < 0 || static_cast<std::size_t>(at) >= size) std::abort();  // outside the file
        frame_byte[static_cast<std::size_t>(at)] = true;
      }
    }
    FrameBuffer frame;
    for (int k = 0; k < video.frame_count(); ++k) {
      try {
        video.ReadFrame(k, frame);
        for (std::uint8_t& b : frame.bytes()) b = static_cast<std::uint8_t>(~b);
        video.WriteFrame(k, frame);
      } catch (const Error&) {
      }
    }
  } catch (const Error&) {
    return 0;
  }
  BinaryFile after(path, BinaryFile::Mode::kRead);
  if (after.Size() != static_cast<std::int64_t>(size)) std::abort();
  std::vector<std::uint8_t> bytes(size);
  after.ReadAt(0, bytes);
  for (std::size_t i = 0; i < size; ++i) {
    if (!frame_byte[i] && bytes[i] != data[i]) std::abort();
  }
  return 0;
}
