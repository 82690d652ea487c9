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

namespace {

// Rows are handled in bands of this many rows, one band per task.
constexpr int kBand = 16;

// The box sums without visiting the box. Every sum is an exact integer and the box is cut
// to the picture by clamping its first and last row and column, so the sums and the count
// n are exactly those of visiting every pixel of the box inside the picture; no step costs
// more for a larger radius.
//
// Down the columns: `band_above` holds, for every band start, the sum of each byte column
// over all rows above it. The column sums over the rows of a box are the difference of two
// such "sums above" (each found from its band start in at most one band of rows); one task
// per band of result rows finds them for its first row and then slides them down one row at
// a time, adding the row that enters the box and taking away the row that leaves it.
// Across a row: a prefix of the column sums gives every box's sum as one difference.
class BoxFilter {
 public:
  // One task's rows of sums, counts and inverses for the edge columns of a row.
  struct EdgeScratch {
    std::vector<std::uint32_t> sums;
    std::vector<float> counts;
    std::vector<float> inverses;
  };

  BoxFilter(const FrameBuffer& source, std::int64_t radius)
      : source_(source),
        w_(source.width()),
        h_(source.height()),
        stride_(source.stride()),
        radius_(radius),
        bands_((h_ + kBand - 1) / kBand),
        short_box_(2 * radius + 1 <= kBand),
        band_above_(std::make_unique_for_overwrite<std::uint32_t[]>(
            short_box_ ? 1 : (static_cast<std::size_t>(bands_) + 1) * stride_)) {
    // For every byte of the edge columns, once per call: where its box's sum is read in a
    // row prefix, and its box's width with the inverse of that width.
    const int inner_first = InnerFirst();
    const int inner_end = InnerEnd();
    for (int x = 0; x < w_; ++x) {
      if (x == inner_first) x = inner_end;
      if (x >= w_) break;
      const auto a = static_cast<std::uint32_t>(std::max<std::int64_t>(0, x - radius_));
      const auto b = static_cast<std::uint32_t>(std::min<std::int64_t>(w_, x + radius_ + 1));
      for (std::uint32_t c = 0; c < 3; ++c) {
        edge_high_.push_back(3 * b + c);
        edge_low_.push_back(3 * a + c);
        edge_width_.push_back(static_cast<float>(b - a));
        edge_inverse_width_.push_back(1.0f / static_cast<float>(b - a));
      }
    }
  }

  void Run(FrameBuffer& result, int threads) {
#pragma omp parallel num_threads(threads)
    {
      // Each band's own column sums, then their running total over the bands, slice by
      // slice of byte columns. A box of at most a band's rows needs none of them: its first
      // column sums are at most a band of rows added directly. (`short_box_` is the same for
      // every thread, so all of them meet the same loops.)
      if (!short_box_) {
#pragma omp for schedule(dynamic, 1)
        for (int k = 0; k < bands_; ++k) {
          std::uint32_t* sums = BandAbove(k + 1);
          const int end = std::min(h_, (k + 1) * kBand);
          std::copy_n(source_.row(k * kBand), stride_, sums);
          for (int y = k * kBand + 1; y < end; ++y) Add(sums, source_.row(y));
        }
        constexpr std::size_t kSlice = 128;
        const auto slices = static_cast<int>((stride_ + kSlice - 1) / kSlice);
#pragma omp for schedule(static)
        for (int slice = 0; slice < slices; ++slice) {
          const std::size_t begin = static_cast<std::size_t>(slice) * kSlice;
          const std::size_t end = std::min(stride_, begin + kSlice);
          std::fill(BandAbove(0) + begin, BandAbove(0) + end, 0u);
          for (int k = 1; k <= bands_; ++k) {
            const std::uint32_t* previous = BandAbove(k - 1);
            std::uint32_t* sums = BandAbove(k);
            for (std::size_t j = begin; j < end; ++j) sums[j] += previous[j];
          }
        }
      }

      // Rows of the result, one band per task.
      std::vector<std::uint32_t> column(stride_);
      std::vector<std::uint32_t> scratch(stride_);
      std::vector<std::uint64_t> wide((static_cast<std::size_t>(w_) + 1) * 3);
      std::vector<std::uint32_t> narrow((static_cast<std::size_t>(w_) + 1) * 3);
      EdgeScratch scratch_edges{std::vector<std::uint32_t>(stride_ + 16),
                                std::vector<float>(stride_ + 16), std::vector<float>(stride_ + 16)};
#pragma omp for schedule(dynamic, 1)
      for (int k = 0; k < bands_; ++k) {
        const int first = k * kBand;
        const int end = std::min(h_, first + kBand);
        int top = Top(first);
        int bottom = Bottom(first);
        if (short_box_) {
          std::fill(column.begin(), column.end(), 0u);
          for (int yy = top; yy < bottom; ++yy) Add(column.data(), source_.row(yy));
        } else {
          SumsAbove(bottom, column.data());
          SumsAbove(top, scratch.data());
          for (std::size_t j = 0; j < stride_; ++j) column[j] -= scratch[j];
        }
        for (int y = first; y < end; ++y) {
          // Row prefixes in 32 bits where the largest box sum fits, which lets the inner
          // columns be divided four at a time.
          const int rows = bottom - top;
          if (std::uint64_t{255} * static_cast<std::uint64_t>(rows) *
                  static_cast<std::uint64_t>(w_) <
              (std::uint64_t{1} << 32)) {
            FilterRow(column.data(), rows, narrow.data(), result.row(y), scratch_edges);
          } else {
            FilterRow(column.data(), rows, wide.data(), result.row(y), scratch_edges);
          }
          if (y + 1 == end) break;
          // The box of row y + 1 gains at most one row below and loses at most one above.
          const int next_top = Top(y + 1);
          const int next_bottom = Bottom(y + 1);
          if (next_bottom > bottom) Add(column.data(), source_.row(bottom));
          if (next_top > top) Subtract(column.data(), source_.row(top));
          top = next_top;
          bottom = next_bottom;
        }
      }
    }
  }

 private:
  // The columns whose box lies inside the picture: InnerFirst() to InnerEnd() - 1.
  int InnerFirst() const { return static_cast<int>(std::min<std::int64_t>(w_, radius_)); }
  int InnerEnd() const {
    return static_cast<int>(std::max<std::int64_t>(InnerFirst(), w_ - radius_));
  }

  // The first row of the box of row y, and the row after its last.
  int Top(int y) const { return static_cast<int>(std::max<std::int64_t>(0, y - radius_)); }
  int Bottom(int y) const { return static_cast<int>(std::min<std::int64_t>(h_, y + radius_ + 1)); }

  std::uint32_t* BandAbove(int k) {
    return band_above_.get() + static_cast<std::size_t>(k) * stride_;
  }

  // The members are copied into locals first: the byte stores below may alias anything, and
  // the loops must not reload them on every step.
  void Add(std::uint32_t* sums, const std::uint8_t* row) const {
    const std::size_t stride = stride_;
    for (std::size_t j = 0; j < stride; ++j) sums[j] += row[j];
  }
  void Subtract(std::uint32_t* sums, const std::uint8_t* row) const {
    const std::size_t stride = stride_;
    for (std::size_t j = 0; j < stride; ++j) sums[j] -= row[j];
  }

  // The sum of every byte column over rows 0 .. y-1; at most 255 * 16384, so it fits. It
  // starts from the nearer band border: the sums above it, plus the rows from it down to y,
  // or less the rows from y down to the next border.
  void SumsAbove(int y, std::uint32_t* sums) {
    const int k = y / kBand;
    const int next = std::min(h_, (k + 1) * kBand);
    if (k + 1 <= bands_ && next - y < y - k * kBand) {
      std::copy_n(BandAbove(k + 1), stride_, sums);
      for (int yy = y; yy < next; ++yy) Subtract(sums, source_.row(yy));
    } else {
      std::copy_n(BandAbove(k), stride_, sums);
      for (int yy = k * kBand; yy < y; ++yy) Add(sums, source_.row(yy));
    }
  }

  // One result row from the column sums over the box's `rows` rows.
  template <typename Sum>
  void FilterRow(const std::uint32_t* column, int rows, Sum* left, std::uint8_t* out,
                 EdgeScratch& scratch) const {
    const int w = w_;
    const std::int64_t r = radius_;
    // left[3 x + c]: the sum of colour c over columns 0 .. x-1.
    Sum blue = 0, green = 0, red = 0;
    left[0] = left[1] = left[2] = 0;
    for (int x = 0; x < w; ++x) {
      blue += column[3 * x];
      green += column[3 * x + 1];
      red += column[3 * x + 2];
      left[3 * x + 3] = blue;
      left[3 * x + 4] = green;
      left[3 * x + 5] = red;
    }
    // Columns whose box lies inside the picture share one count; only the columns near the
    // left and right edges have boxes cut short.
    const int inner_first = InnerFirst();
    const int inner_end = InnerEnd();
    auto pixel = [&](int x, std::size_t a, std::size_t b, std::int64_t n, double inverse) {
      const Sum* high = left + 3 * b;
      const Sum* low = left + 3 * a;
      std::uint8_t* p = out + 3 * static_cast<std::size_t>(x);
      p[0] = static_cast<std::uint8_t>(
          FastRoundedQuotient(static_cast<std::int64_t>(high[0] - low[0]), n, inverse));
      p[1] = static_cast<std::uint8_t>(
          FastRoundedQuotient(static_cast<std::int64_t>(high[1] - low[1]), n, inverse));
      p[2] = static_cast<std::uint8_t>(
          FastRoundedQuotient(static_cast<std::int64_t>(high[2] - low[2]), n, inverse));
    };
    std::int64_t last_n = 0;
    double last_inverse = 0;
    auto edge = [&](int x) {
      const auto a = static_cast<std::size_t>(std::max<std::int64_t>(0, x - r));
      const auto b = static_cast<std::size_t>(std::min<std::int64_t>(w, x + r + 1));
      const std::int64_t n = std::int64_t{rows} * static_cast<std::int64_t>(b - a);
      if (n != last_n) {
        last_n = n;
        last_inverse = 1.0 / static_cast<double>(2 * n);
      }
      pixel(x, a, b, n, last_inverse);
    };
    // The edge columns of a row: their sums and counts gathered, then divided 16 bytes at a
    // time like the inner columns, each byte by its own count.
    // `offset` is the place of the range's first byte among the edge bytes.
    auto edges = [&](int x_begin, int x_end, std::size_t offset) {
      int x = x_begin;
#if defined(__SSE2__)
      if (std::int64_t{rows} * std::min<std::int64_t>(w, 2 * r + 1) <=
          kernel_detail::kMostLanesCount) {
        const std::size_t count = 3 * static_cast<std::size_t>(x_end - x_begin);
        const auto rows_f = static_cast<float>(rows);
        const float inverse_rows = 1.0f / rows_f;
        // n = rows * width is exact in a float; its inverse, a product of two rounded
        // inverses, is within a few float steps of 1 / n, as the lanes allow.
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t e = offset + k;
          scratch.sums[k] = static_cast<std::uint32_t>(left[edge_high_[e]] - left[edge_low_[e]]);
          scratch.counts[k] = rows_f * edge_width_[e];
          scratch.inverses[k] = inverse_rows * edge_inverse_width_[e];
        }
        std::size_t j = 0;
        std::uint8_t* first = out + 3 * static_cast<std::size_t>(x_begin);
        for (; j + 16 <= count; j += 16) {
          kernel_detail::RoundedQuotientLanes::RunEach(scratch.sums.data() + j,
                                                       scratch.counts.data() + j,
                                                       scratch.inverses.data() + j, first + j);
        }
        x = x_begin + static_cast<int>(j / 3);
      }
#endif
      for (; x < x_end; ++x) edge(x);
    };
    edges(0, inner_first, 0);
    if (inner_first < inner_end) {
      const auto span = static_cast<std::size_t>(2 * r + 1);
      const std::int64_t n = std::int64_t{rows} * static_cast<std::int64_t>(span);
      const double inverse = 1.0 / static_cast<double>(2 * n);
      int x = inner_first;
#if defined(__SSE2__)
      if constexpr (sizeof(Sum) == 4) {
        if (n <= kernel_detail::kMostLanesCount) {
          // Bytes 3 x + c of the inner columns, 16 at a time: the sum of byte j is
          // left[j + 3 (r + 1)] - left[j - 3 r].
          const std::size_t end = 3 * static_cast<std::size_t>(inner_end);
          std::size_t j = 3 * static_cast<std::size_t>(inner_first);
          const kernel_detail::RoundedQuotientLanes divide(n);
          for (; j + 16 <= end; j += 16) {
            divide.Run(left + j + 3 * span - 3 * static_cast<std::size_t>(r),
                       left + j - 3 * static_cast<std::size_t>(r), out + j);
          }
          x = static_cast<int>(j / 3);
          // The pixel that j now falls within may be partly written; it is written whole.
        }
      }
#endif
      for (; x < inner_end; ++x) {
        const auto a = static_cast<std::size_t>(x - inner_first);
        pixel(x, a, a + span, n, inverse);
      }
    }
    edges(inner_end, w, 3 * static_cast<std::size_t>(inner_first));
  }

  const FrameBuffer& source_;
  int w_;
  int h_;
  std::size_t stride_;
  std::int64_t radius_;
  int bands_;
  bool short_box_;  // the box spans at most kBand rows
  std::unique_ptr<std::uint32_t[]> band_above_;
  std::vector<std::uint32_t> edge_high_;
  std::vector<std::uint32_t> edge_low_;
  std::vector<float> edge_width_;
  std::vector<float> edge_inverse_width_;
};

}  // namespace

FrameBuffer LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius) {
  const auto size = CheckedPictureSize(source, header, "LinearFilterFrame");
  if (radius < 0) {
    throw Error("LinearFilterFrame needs a radius of 0 or more, got " + std::to_string(radius));
  }
  FrameBuffer result(size.width, size.height);
  if (size.width == 0 || size.height == 0) return result;
  BoxFilter(source, radius).Run(result, ThreadsFor(result.size_bytes()));
  return result;
}

}  // namespace aviedit
