#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"

namespace aviedit::testing {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "aviedit-test-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// `bytes` with every "HH:MM:SS" blanked: a video's header carries the time it was written.
inline std::vector<std::uint8_t> WithoutTimeOfDay(std::vector<std::uint8_t> bytes) {
  const auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
    const std::uint8_t* t = &bytes[i];
    if (digit(t[0]) && digit(t[1]) && t[2] == ':' && digit(t[3]) && digit(t[4]) && t[5] == ':' &&
        digit(t[6]) && digit(t[7])) {
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), 8, '?');
    }
  }
  return bytes;
}

// A picture whose every byte depends on its place and on `seed`, so that frames differ.
inline FrameBuffer PatternFrame(int width, int height, int seed = 0) {
  FrameBuffer f(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = f.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3 + seed * 11);
      p[1] = static_cast<std::uint8_t>(x * 5 + y * 13 + seed * 29);
      p[2] = static_cast<std::uint8_t>(x + y * 17 + seed * 53 + 1);
    }
  }
  return f;
}

inline FrameBuffer FlatFrame(int width, int height, std::uint8_t blue, std::uint8_t green,
                             std::uint8_t red) {
  FrameBuffer f(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      f.pixel(x, y)[0] = blue;
      f.pixel(x, y)[1] = green;
      f.pixel(x, y)[2] = red;
    }
  }
  return f;
}

// A picture one row high whose pixels are gray levels: each value in all three bytes.
inline FrameBuffer GrayRow(const std::vector<int>& levels) {
  FrameBuffer f(static_cast<int>(levels.size()), 1);
  for (std::size_t x = 0; x < levels.size(); ++x) {
    for (int c = 0; c < 3; ++c) {
      f.pixel(static_cast<int>(x), 0)[c] = static_cast<std::uint8_t>(levels[x]);
    }
  }
  return f;
}

inline BitmapHeader VideoHeader(int width, int height) {
  BitmapHeader h;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = StoredFrameBytes(width, height);
  return h;
}

// Writes a video of our own layout whose frame k is PatternFrame(width, height, k + seed).
inline void WritePatternVideo(const std::string& path, int width, int height, int frames,
                              int seed = 0) {
  AviWriter writer(path, VideoHeader(width, height), frames);
  for (int k = 0; k < frames; ++k) writer.WriteFrame(PatternFrame(width, height, k + seed));
  writer.Finish();
}

inline void WriteVideo(const std::string& path, const std::vector<FrameBuffer>& frames) {
  AviWriter writer(path, VideoHeader(frames.at(0).width(), frames.at(0).height()),
                   static_cast<std::int32_t>(frames.size()));
  for (const FrameBuffer& f : frames) writer.WriteFrame(f);
  writer.Finish();
}

// Every frame of a video, in order, as top-down pictures.
inline std::vector<FrameBuffer> ReadAllFrames(const std::string& path) {
  AviReader video(path);
  std::vector<FrameBuffer> frames;
  for (int n = 0; n < video.frame_count(); ++n) frames.push_back(video.ReadFrame(n));
  return frames;
}

// The padding bytes behind the pixels of every row of every frame of a video whose rows are
// stored padded, as ours are, read from the file's bytes, in file order.
inline std::vector<std::uint8_t> RowPadding(const std::string& path) {
  const AviReader video(path);
  const std::vector<std::uint8_t> file = ReadAll(path);
  const std::size_t tight = static_cast<std::size_t>(video.width()) * 3;
  const std::size_t padded = PaddedRowBytes(video.width());
  std::vector<std::uint8_t> padding;
  for (int n = 0; n < video.frame_count(); ++n) {
    const std::size_t frame = static_cast<std::size_t>(video.FramePosition(n));
    for (int y = 0; y < video.height(); ++y) {
      const auto row =
          file.begin() + static_cast<std::ptrdiff_t>(frame + static_cast<std::size_t>(y) * padded);
      padding.insert(padding.end(), row + static_cast<std::ptrdiff_t>(tight),
                     row + static_cast<std::ptrdiff_t>(padded));
    }
  }
  return padding;
}

// The bytes of a 24-bit BMP as common writers store it: an info header of `info_size`
// bytes (40, 108 or 124), rows padded to 4 bytes, bottom-up or top-down, pixels at
// `extra_gap` bytes behind the headers.
inline std::vector<std::uint8_t> BmpBytes(const FrameBuffer& picture, int info_size = 40,
                                          bool top_down = false, int extra_gap = 0) {
  const int w = picture.width();
  const int h = picture.height();
  const std::size_t row = PaddedRowBytes(w);
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info_size + extra_gap);
  std::vector<std::uint8_t> b;
  auto u16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u16(0x4D42);
  u32(offset + static_cast<std::uint32_t>(row * static_cast<std::size_t>(h)));
  u16(0);
  u16(0);
  u32(offset);
  u32(static_cast<std::uint32_t>(info_size));
  u32(static_cast<std::uint32_t>(w));
  u32(static_cast<std::uint32_t>(top_down ? -h : h));
  u16(1);
  u16(24);
  u32(0);
  u32(static_cast<std::uint32_t>(row * static_cast<std::size_t>(h)));
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  b.resize(offset, 0);
  for (int i = 0; i < h; ++i) {
    const int y = top_down ? i : h - 1 - i;
    b.insert(b.end(), picture.row(y), picture.row(y) + picture.stride());
    b.resize(b.size() + (row - picture.stride()), 0);
  }
  return b;
}

}  // namespace aviedit::testing
