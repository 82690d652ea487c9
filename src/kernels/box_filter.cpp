#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "kernels/kernel_support.h"
#include "kernels/kernels.h"

namespace aviedit {

using kernel_detail::CheckedPictureSize;
using kernel_detail::FastRoundedQuotient;
using kernel_detail::ThreadsFor;

// The box sums come from two prefix sums, so the cost per pixel is the same for every
// radius: first, for every byte column, the sum of the rows above each row; then, within a
// row, the difference of two of those gives the column sums over the box's rows, and a prefix
// over the row gives the sum over the box's columns. The box is cut to the picture by
// clamping its first and last row and column, so the sums and the count n are exactly those
// of visiting every pixel of the box inside the picture.
FrameBuffer LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius) {
  const auto size = CheckedPictureSize(source, header, "LinearFilterFrame");
  if (radius < 0) {
    throw Error("LinearFilterFrame needs a radius of 0 or more, got " + std::to_string(radius));
  }
  const int w = size.width;
  const int h = size.height;
  FrameBuffer result(w, h);
  if (w == 0 || h == 0) return result;
  const std::size_t stride = result.stride();
  const std::int64_t r = radius;

  // above[y * stride + j]: the sum of byte j of rows 0 .. y-1; at most 255 * 16384 rows.
  auto above =
      std::make_unique_for_overwrite<std::uint32_t[]>((static_cast<std::size_t>(h) + 1) * stride);
  const int threads = ThreadsFor(result.size_bytes());
  constexpr std::size_t kSlice = 1024;
  const std::size_t slices = (stride + kSlice - 1) / kSlice;
#pragma omp parallel for schedule(static) \
    num_threads(std::min <int>(static_cast <int>(slices), threads))
  for (std::size_t slice = 0; slice < slices; ++slice) {
    const std::size_t begin = slice * kSlice;
    const std::size_t end = std::min(stride, begin + kSlice);
    std::fill(above.get() + begin, above.get() + end, 0u);
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* previous = above.get() + static_cast<std::size_t>(y) * stride;
      std::uint32_t* next = above.get() + (static_cast<std::size_t>(y) + 1) * stride;
      const std::uint8_t* in = source.row(y);
      for (std::size_t j = begin; j < end; ++j) next[j] = previous[j] + in[j];
    }
  }

  // The first and one-past-last column of each pixel's box, and 1 / (2n) per box size.
  std::vector<int> first_column(static_cast<std::size_t>(w));
  std::vector<int> end_column(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    first_column[static_cast<std::size_t>(x)] = static_cast<int>(std::max<std::int64_t>(0, x - r));
    end_column[static_cast<std::size_t>(x)] =
        static_cast<int>(std::min<std::int64_t>(w, x + r + 1));
  }

#pragma omp parallel num_threads(threads)
  {
    // left[x * 3 + c]: the sum of colour c over columns 0 .. x-1 of the box's rows.
    std::vector<std::uint64_t> left((static_cast<std::size_t>(w) + 1) * 3);
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      const auto top = static_cast<std::size_t>(std::max<std::int64_t>(0, y - r));
      const auto bottom = static_cast<std::size_t>(std::min<std::int64_t>(h, y + r + 1));
      const std::uint32_t* upper = above.get() + top * stride;
      const std::uint32_t* lower = above.get() + bottom * stride;
      const auto rows = static_cast<std::int64_t>(bottom - top);
      left[0] = left[1] = left[2] = 0;
      for (std::size_t j = 0; j < stride; ++j) left[j + 3] = left[j] + (lower[j] - upper[j]);
      std::uint8_t* out = result.row(y);
      std::int64_t last_n = 0;
      double inverse = 0;
      for (int x = 0; x < w; ++x) {
        const auto a = static_cast<std::size_t>(first_column[static_cast<std::size_t>(x)]) * 3;
        const auto b = static_cast<std::size_t>(end_column[static_cast<std::size_t>(x)]) * 3;
        const std::int64_t n = rows * static_cast<std::int64_t>((b - a) / 3);
        // The count changes only near the left and right edges.
        if (n != last_n) {
          last_n = n;
          inverse = 1.0 / static_cast<double>(2 * n);
        }
        for (std::size_t c = 0; c < 3; ++c) {
          const auto sum = static_cast<std::int64_t>(left[b + c] - left[a + c]);
          out[3 * static_cast<std::size_t>(x) + c] =
              static_cast<std::uint8_t>(FastRoundedQuotient(sum, n, inverse));
        }
      }
    }
  }
  return result;
}

}  // namespace aviedit
