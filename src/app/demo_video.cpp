// Writes the demo video that a new user sees first: 125 frames (five seconds) of a
// colourful pattern moving across a 320 x 240 picture, written by our own AVI writer.
#include <cmath>
#include <cstdio>
#include <exception>

#include "formats/avi_writer.h"
#include "formats/frame_buffer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 125;

std::uint8_t Wave(double phase) {
  return static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::sin(phase)));
}

aviedit::FrameBuffer DemoFrame(int k) {
  aviedit::FrameBuffer frame(kWidth, kHeight);
  const double t = 2 * M_PI * k / kFrames;
  // A disc circling the middle of the picture over colour waves that drift to the right.
  const double cx = kWidth / 2.0 + 90 * std::cos(t);
  const double cy = kHeight / 2.0 + 60 * std::sin(t);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = frame.pixel(x, y);
      const double dx = x - cx;
      const double dy = y - cy;
      if (dx * dx + dy * dy < 30 * 30) {
        p[0] = 255;
        p[1] = 255;
        p[2] = 255;
        continue;
      }
      p[0] = Wave(x * 0.05 - t * 2 + y * 0.01);
      p[1] = Wave(y * 0.06 + t);
      p[2] = Wave((x + y) * 0.03 - t * 3);
    }
  }
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aviedit-demo OUT.avi\n");
    return 2;
  }
  try {
    aviedit::BitmapHeader header;
    header.biSize = 40;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = aviedit::StoredFrameBytes(kWidth, kHeight);
    aviedit::AviWriter writer(argv[1], header, kFrames);
    for (int k = 0; k < kFrames; ++k) writer.WriteFrame(DemoFrame(k));
    writer.Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
