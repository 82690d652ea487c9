#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace aviedit {

// The largest picture side the program handles, in pixels.
inline constexpr int kMaxPictureSide = 16384;

// One 24-bit picture in memory, sized to the picture: row 0 is the top row, rows are
// width * 3 bytes with no padding, pixel x of row y at row(y) + 3 * x as blue, green, red.
// A new buffer's bytes are unset; kernels write every byte of it.
class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(int width, int height);
  FrameBuffer(const FrameBuffer& other);
  FrameBuffer& operator=(const FrameBuffer& other);
  FrameBuffer(FrameBuffer&&) noexcept = default;
  FrameBuffer& operator=(FrameBuffer&&) noexcept = default;

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] std::size_t stride() const { return static_cast<std::size_t>(width_) * 3; }
  [[nodiscard]] std::size_t size_bytes() const {
    return stride() * static_cast<std::size_t>(height_);
  }
  [[nodiscard]] bool empty() const { return size_bytes() == 0; }

  [[nodiscard]] std::uint8_t* row(int y) {
    return data_.get() + static_cast<std::size_t>(y) * stride();
  }
  [[nodiscard]] const std::uint8_t* row(int y) const {
    return data_.get() + static_cast<std::size_t>(y) * stride();
  }
  [[nodiscard]] std::uint8_t* pixel(int x, int y) {
    return row(y) + 3 * static_cast<std::size_t>(x);
  }
  [[nodiscard]] const std::uint8_t* pixel(int x, int y) const {
    return row(y) + 3 * static_cast<std::size_t>(x);
  }
  [[nodiscard]] std::span<std::uint8_t> bytes() { return {data_.get(), size_bytes()}; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data_.get(), size_bytes()}; }

  [[nodiscard]] bool operator==(const FrameBuffer& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;
};

// Bytes of one stored row: width * 3 rounded up to a multiple of 4, as DIB rows are stored.
[[nodiscard]] constexpr std::size_t PaddedRowBytes(std::int64_t width) {
  return static_cast<std::size_t>((width * 3 + 3) / 4 * 4);
}

// Refuses a picture whose sides are below 1 or beyond kMaxPictureSide, naming `what`.
void CheckPictureSize(std::int64_t width, std::int64_t height, const std::string_view what);

}  // namespace aviedit
