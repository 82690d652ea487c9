/*
 * Checks frames one by one in index order. A refused frame changes no state, so last_end_ and
 * taken_ describe accepted frames alone.
 */
#include "formats/frame_placement.h"

#include <algorithm>
#include <utility>

namespace aviedit {

FramePlacement::FramePlacement(std::vector<MoviRange> movies, std::vector<ByteRange> reserved)
    : movies_(std::move(movies)), reserved_(std::move(reserved)) {}

std::optional<std::string> FramePlacement::Take(std::int64_t header, std::int64_t end) {
  const std::string frame = "frame " + std::to_string(taken_);
  // One movi list must hold the whole frame, header included.
  const bool inside = std::any_of(movies_.begin(), movies_.end(), [&](const MoviRange& m) {
    return header >= m.MoviStart && end <= m.MoviEnd;
  });
  if (!inside) return frame + " lies outside the movi lists";
  // After a frame ending at 200, a header at 200 passes and one at 199 is refused.
  if (header < last_end_) return frame + " overlaps or repeats a frame before it";
  const bool clashes = std::any_of(reserved_.begin(), reserved_.end(), [&](const ByteRange& r) {
    return header < r.end && end > r.begin;
  });
  if (clashes) return frame + " lies inside an index";
  last_end_ = end;
  ++taken_;
  return std::nullopt;
}

}  // namespace aviedit
