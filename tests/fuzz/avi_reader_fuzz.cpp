// Feeds arbitrary bytes to the video reader the way the commands use it: open, check the
// picture format, read every frame top-down and bottom-up, and the record-filling calls.
// Only the reader's own refusals (aviedit::Error) are expected; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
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
