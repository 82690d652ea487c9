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
using kernel_detail::FitResult;

namespace {

// Rows are handled in bands of this many rows, one band per task.
constexpr int kBand = 16;

// The first row of a box and the row after its last.
struct BoxRows {
  int top = 0;
  int bottom = 0;
  int count() const { return bottom - top; }
};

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
    IndexEdgeColumns();
  }

  void Run(FrameBuffer& result, int threads) {
#pragma omp parallel num_threads(threads)
    {
      // A box of at most a band's rows needs no sums above: its first column sums are at
      // most a band of rows added directly. (`short_box_` is the same for every thread, so
      // all of them meet the same loops.)
      if (!short_box_) {
        SumEachBand();
        SumBandsAbove();
      }
      Scratch scratch(stride_, w_);
#pragma omp for schedule(dynamic, 1)
      for (int k = 0; k < bands_; ++k) FilterBand(k, result, scratch);
    }
  }

 private:
  // One task's rows of sums, counts and inverses for the edge columns of a row.
  struct EdgeScratch {
    std::vector<std::uint32_t> sums;
    std::vector<float> counts;
    std::vector<float> inverses;
  };

  // One thread's working rows, made once for all the bands it filters.
  struct Scratch {
    Scratch(std::size_t stride, int width)
        : column(stride),
          above(stride),
          wide((static_cast<std::size_t>(width) + 1) * 3),
          narrow((static_cast<std::size_t>(width) + 1) * 3),
          edges{std::vector<std::uint32_t>(stride + 16), std::vector<float>(stride + 16),
                std::vector<float>(stride + 16)} {}

    std::vector<std::uint32_t> column;  // each byte column summed over the box's rows
    std::vector<std::uint32_t> above;   // each byte column summed over the rows above the box
    std::vector<std::uint64_t> wide;    // row prefixes where a box sum needs 64 bits
    std::vector<std::uint32_t> narrow;  // row prefixes where every box sum fits 32 bits
    EdgeScratch edges;
  };

  // For every byte of the edge columns, once per call: where its box's sum is read in a
  // row prefix, and its box's width with the inverse of that width.
  void IndexEdgeColumns() {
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

  // Each band's own column sums: BandAbove(k + 1) becomes the sum over the rows of band k.
  void SumEachBand() {
#pragma omp for schedule(dynamic, 1)
    for (int k = 0; k < bands_; ++k) {
      std::uint32_t* sums = BandAbove(k + 1);
      const int end = std::min(h_, (k + 1) * kBand);
      std::copy_n(source_.row(k * kBand), stride_, sums);
      for (int y = k * kBand + 1; y < end; ++y) Add(sums, source_.row(y));
    }
  }

  // The band sums' running total, slice by slice of byte columns: BandAbove(k) becomes the
  // sum over all rows above band k.
  void SumBandsAbove() {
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

  // The result rows of band k.
  void FilterBand(int k, FrameBuffer& result, Scratch& scratch) {
    const int first = k * kBand;
    const int end = std::min(h_, first + kBand);
    BoxRows box = RowsOf(first);
    FirstColumnSums(box, scratch);
    for (int y = first; y < end; ++y) {
      FilterRow(scratch.column.data(), box.count(), result.row(y), scratch);
      if (y + 1 == end) break;
      box = SlideDown(box, RowsOf(y + 1), scratch.column.data());
    }
  }

  // The column sums over the rows of the box of a band's first row.
  void FirstColumnSums(BoxRows box, Scratch& scratch) {
    std::uint32_t* column = scratch.column.data();
    if (short_box_) {
      std::fill(scratch.column.begin(), scratch.column.end(), 0u);
      for (int y = box.top; y < box.bottom; ++y) Add(column, source_.row(y));
    } else {
      SumsAbove(box.bottom, column);
      SumsAbove(box.top, scratch.above.data());
      for (std::size_t j = 0; j < stride_; ++j) column[j] -= scratch.above[j];
    }
  }

  // The column sums moved from the box `from` to the box `to` of the next row, which gains
  // at most one row below and loses at most one above.
  BoxRows SlideDown(BoxRows from, BoxRows to, std::uint32_t* column) const {
    if (to.bottom > from.bottom) Add(column, source_.row(from.bottom));
    if (to.top > from.top) Subtract(column, source_.row(from.top));
    return to;
  }

  // One result row from the column sums over the box's `rows` rows: row prefixes in 32 bits
  // where the largest box sum fits, which lets the inner columns be divided four at a time,
  // and in 64 bits otherwise.
  void FilterRow(const std::uint32_t* column, int rows, std::uint8_t* out, Scratch& scratch) const {
    if (std::uint64_t{255} * static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(w_) <
        (std::uint64_t{1} << 32)) {
      FilterRowWith(column, rows, scratch.narrow.data(), out, scratch.edges);
    } else {
      FilterRowWith(column, rows, scratch.wide.data(), out, scratch.edges);
    }
  }

  // Columns whose box lies inside the picture share one count; only the columns near the
  // left and right edges have boxes cut short.
  template <typename Sum>
  void FilterRowWith(const std::uint32_t* column, int rows, Sum* left, std::uint8_t* out,
                     EdgeScratch& scratch) const {
    RowPrefixes(column, left);
    const int inner_first = InnerFirst();
    const int inner_end = InnerEnd();
    FilterEdges(rows, left, 0, inner_first, 0, out, scratch);
    if (inner_first < inner_end) FilterInner(rows, left, inner_first, inner_end, out);
    FilterEdges(rows, left, inner_end, w_, 3 * static_cast<std::size_t>(inner_first), out, scratch);
  }

  // left[3 x + c]: the sum of colour c over columns 0 .. x-1.
  template <typename Sum>
  void RowPrefixes(const std::uint32_t* column, Sum* left) const {
    const int w = w_;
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
  }

  // The edge columns x_begin .. x_end - 1; `offset` is the place of the range's first byte
  // among the edge bytes.
  template <typename Sum>
  void FilterEdges(int rows, const Sum* left, int x_begin, int x_end, std::size_t offset,
                   std::uint8_t* out, EdgeScratch& scratch) const {
    int x = x_begin;
#if defined(__SSE2__)
    if (std::int64_t{rows} * std::min<std::int64_t>(w_, 2 * radius_ + 1) <=
        kernel_detail::kMostLanesCount) {
      x = EdgesInLanes(rows, left, x_begin, x_end, offset, out, scratch);
    }
#endif
    EdgePixels(rows, left, x, x_end, out);
  }

#if defined(__SSE2__)
  // The edge columns' sums and counts gathered, then divided 16 bytes at a time like the
  // inner columns, each byte by its own count. Returns the first column not written whole.
  template <typename Sum>
  int EdgesInLanes(int rows, const Sum* left, int x_begin, int x_end, std::size_t offset,
                   std::uint8_t* out, EdgeScratch& scratch) const {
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
    return x_begin + static_cast<int>(j / 3);
  }
#endif

  // The edge columns x_begin .. x_end - 1 one pixel at a time, each box cut to the picture.
  // (The members are copied into locals, as for Add.)
  template <typename Sum>
  void EdgePixels(int rows, const Sum* left, int x_begin, int x_end, std::uint8_t* out) const {
    const int w = w_;
    const std::int64_t r = radius_;
    std::int64_t last_n = 0;
    double inverse = 0;
    for (int x = x_begin; x < x_end; ++x) {
      const auto a = static_cast<std::size_t>(std::max<std::int64_t>(0, x - r));
      const auto b = static_cast<std::size_t>(std::min<std::int64_t>(w, x + r + 1));
      const std::int64_t n = std::int64_t{rows} * static_cast<std::int64_t>(b - a);
      if (n != last_n) {
        last_n = n;
        inverse = 1.0 / static_cast<double>(2 * n);
      }
      DividePixel(left, a, b, n, inverse, out + 3 * static_cast<std::size_t>(x));
    }
  }

  // The inner columns inner_first .. inner_end - 1, whose boxes all hold 2 r + 1 columns.
  template <typename Sum>
  void FilterInner(int rows, const Sum* left, int inner_first, int inner_end,
                   std::uint8_t* out) const {
    const auto span = static_cast<std::size_t>(2 * radius_ + 1);
    const std::int64_t n = std::int64_t{rows} * static_cast<std::int64_t>(span);
    const double inverse = 1.0 / static_cast<double>(2 * n);
    int x = inner_first;
#if defined(__SSE2__)
    if constexpr (sizeof(Sum) == 4) {
      if (n <= kernel_detail::kMostLanesCount)
        x = InnerInLanes(n, left, inner_first, inner_end, out);
    }
#endif
    for (; x < inner_end; ++x) {
      const auto a = static_cast<std::size_t>(x - inner_first);
      DividePixel(left, a, a + span, n, inverse, out + 3 * static_cast<std::size_t>(x));
    }
  }

#if defined(__SSE2__)
  // Bytes 3 x + c of the inner columns, 16 at a time: the sum of byte j is
  // left[j + 3 (r + 1)] - left[j - 3 r]. Returns the first column not written whole (the
  // pixel that the last lane ends within is partly written; the caller writes it whole).
  int InnerInLanes(std::int64_t n, const std::uint32_t* left, int inner_first, int inner_end,
                   std::uint8_t* out) const {
    const auto span = static_cast<std::size_t>(2 * radius_ + 1);
    const auto r = static_cast<std::size_t>(radius_);
    const std::size_t end = 3 * static_cast<std::size_t>(inner_end);
    std::size_t j = 3 * static_cast<std::size_t>(inner_first);
    const kernel_detail::RoundedQuotientLanes divide(n);
    for (; j + 16 <= end; j += 16)
      divide.Run(left + j + 3 * span - 3 * r, left + j - 3 * r, out + j);
    return static_cast<int>(j / 3);
  }
#endif

  // The pixel at `p`: the sums over the prefix columns a .. b-1 divided by n, where
  // `inverse` is 1 / (2 n).
  template <typename Sum>
  static void DividePixel(const Sum* left, std::size_t a, std::size_t b, std::int64_t n,
                          double inverse, std::uint8_t* p) {
    const Sum* high = left + 3 * b;
    const Sum* low = left + 3 * a;
    for (int c = 0; c < 3; ++c) {
      p[c] = static_cast<std::uint8_t>(
          FastRoundedQuotient(static_cast<std::int64_t>(high[c] - low[c]), n, inverse));
    }
  }

  // The columns whose box lies inside the picture: InnerFirst() to InnerEnd() - 1.
  int InnerFirst() const { return static_cast<int>(std::min<std::int64_t>(w_, radius_)); }
  int InnerEnd() const {
    return static_cast<int>(std::max<std::int64_t>(InnerFirst(), w_ - radius_));
  }

  // The rows of the box of row y.
  BoxRows RowsOf(int y) const {
    return {static_cast<int>(std::max<std::int64_t>(0, y - radius_)),
            static_cast<int>(std::min<std::int64_t>(h_, y + radius_ + 1))};
  }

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

void LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius,
                       ThreadPolicy threads, FrameBuffer& result) {
  const auto size = CheckedPictureSize(source, header, "LinearFilterFrame");
  if (radius < 0) {
    throw Error("LinearFilterFrame needs a radius of 0 or more, got " + std::to_string(radius));
  }
  FitResult(result, size);
  if (size.width == 0 || size.height == 0) return;
  BoxFilter(source, radius).Run(result, threads.ThreadsFor(result.size_bytes()));
}

FrameBuffer LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius,
                              ThreadPolicy threads) {
  FrameBuffer result;
  LinearFilterFrame(source, header, radius, threads, result);
  return result;
}

}  // namespace aviedit
