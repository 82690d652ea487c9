// Reads every frame of a video through the reader, as a command that visits each frame
// does: one open, the index read once, each frame into one reused buffer.
//
//   read_frames_bench [--bottom-up] VIDEO
//
// --bottom-up reads the frames as an output video stores them (bottom-up, padded rows),
// the path a copy of frames takes. Prints the number of frames and bytes read.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/frame_buffer.h"

int main(int argc, char** argv) {
  bool bottom_up = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bottom-up") == 0) {
      bottom_up = true;
    } else if (path.empty()) {
      path = argv[i];
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: read_frames_bench [--bottom-up] VIDEO\n");
    return 2;
  }

  try {
    aviedit::AviReader reader(path);
    reader.RequireTrueColour();
    std::uint64_t bytes = 0;
    if (bottom_up) {
      std::vector<std::uint8_t> rows(aviedit::PaddedRowBytes(reader.width()) *
                                     static_cast<std::size_t>(reader.height()));
      for (int k = 0; k < reader.frame_count(); ++k) {
        reader.ReadFrameBottomUp(k, rows);
        bytes += rows.size();
      }
    } else {
      aviedit::FrameBuffer frame(reader.width(), reader.height());
      for (int k = 0; k < reader.frame_count(); ++k) {
        reader.ReadFrame(k, frame);
        bytes += frame.size_bytes();
      }
    }
    std::printf("%d frames, %llu bytes\n", reader.frame_count(),
                static_cast<unsigned long long>(bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
