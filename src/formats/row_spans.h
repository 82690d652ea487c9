#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace aviedit {

// The order in which stored rows hold the rows of a picture in memory.
enum class RowOrder {
  kSame,      // stored row i holds picture row i
  kReversed,  // stored row i holds picture row height - 1 - i
};

// The parts that carry a picture's rows to or from their stored form in one scattered read
// or gathered write: for each stored row in file order, the picture row it holds, then the
// bytes that pad it out to its stored length. With `Byte` const the parts are written and the
// padding is zeros; otherwise they are read and the padding lands in a scratch that is thrown
// away. The parts point into this object, so it stays where it was made.
template <typename Byte>
class RowSpans {
 public:
  // `height` rows of `row_bytes` bytes, `stride` apart from `top_row` on, each stored in
  // `stored_row_bytes` bytes (row_bytes plus at most 3 padding bytes).
  RowSpans(Byte* top_row, std::size_t stride, std::size_t row_bytes, std::size_t stored_row_bytes,
           int height, RowOrder order) {
    if (stored_row_bytes < row_bytes || stored_row_bytes - row_bytes > padding_.size()) {
      throw std::logic_error("A stored row is padded by at most 3 bytes");
    }
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    const std::size_t pad = stored_row_bytes - row_bytes;
    parts_.reserve(rows * (pad != 0 ? 2 : 1));
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t y = order == RowOrder::kSame ? i : rows - 1 - i;
      parts_.emplace_back(top_row + y * stride, row_bytes);
      if (pad != 0) parts_.emplace_back(padding_.data(), pad);
    }
  }
  RowSpans(const RowSpans&) = delete;
  RowSpans& operator=(const RowSpans&) = delete;

  [[nodiscard]] std::span<const std::span<Byte>> parts() const { return parts_; }

 private:
  std::array<std::uint8_t, 3> padding_{};
  std::vector<std::span<Byte>> parts_;
};

}  // namespace aviedit
