#include "commands/transitions/transition_mask.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "formats/errors.h"
#include "kernels/angles.h"
#include "kernels/round_half_even.h"

namespace aviedit::transitions {

TransitionMask::TransitionMask(int width, int height)
    : width_(width),
      height_(height),
      bytes_(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height), 0) {}

void TransitionMask::Switch(int x, int y) {
  std::memset(mutable_row(y) + 3 * static_cast<std::size_t>(x), 0xFF, 3);
}

void TransitionMask::SwitchRun(std::int64_t first, std::int64_t last, int y) {
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, width_ - 1);
  if (first > last) return;
  std::memset(mutable_row(y) + 3 * static_cast<std::size_t>(first), 0xFF,
              3 * static_cast<std::size_t>(last - first + 1));
}

std::int64_t TransitionMask::CountSwitched() const {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < bytes_.size(); i += 3) count += bytes_[i] != 0;
  return count;
}

double Tan(double x) {
  const long double e = x;
  return static_cast<double>(std::sin(e) / std::cos(e));
}

namespace {

// Read and written whole at frame boundaries; a dissolve draws a frame's numbers from a
// copy of it.
std::atomic<std::uint32_t> g_seed{0};

std::uint32_t DrawBelow(std::uint32_t& seed, std::uint32_t n) {
  seed = seed * 134775813u + 1u;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
}

// The largest a with a * a < value, or -1 when value <= 0.
std::int64_t LargestBelowSquare(std::int64_t value) {
  if (value <= 0) return -1;
  auto a = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
  while (a > 0 && a * a >= value) --a;
  while ((a + 1) * (a + 1) < value) ++a;
  return a;
}

// Random dissolve: each frame switches R + 1 pixels that still show the first picture,
// drawn as x below W, then y below H; a draw that hits a switched pixel is thrown away and
// both coordinates are drawn again. When fewer pixels are left than a frame asks for, the
// frame switches all of them without drawing, so the run always ends.
class DissolveRule {
 public:
  DissolveRule(int width, int height, int length)
      : per_frame_(DissolveCount(width, height, length) + 1),
        left_(static_cast<std::int64_t>(width) * height) {}

  void operator()(TransitionMask& mask, int /*k*/) {
    if (left_ < per_frame_) {
      for (int y = 0; y < mask.height(); ++y) mask.SwitchRun(0, mask.width() - 1, y);
      left_ = 0;
      return;
    }
    const auto w = static_cast<std::uint32_t>(mask.width());
    const auto h = static_cast<std::uint32_t>(mask.height());
    std::uint32_t seed = g_seed.load();
    for (std::int64_t made = 0; made < per_frame_;) {
      const auto x = static_cast<int>(DrawBelow(seed, w));
      const auto y = static_cast<int>(DrawBelow(seed, h));
      if (mask.switched(x, y)) continue;
      mask.Switch(x, y);
      ++made;
    }
    g_seed.store(seed);
    left_ -= per_frame_;
  }

 private:
  std::int64_t per_frame_;
  std::int64_t left_;
};

// Clock-hand sweep: a hand turns from straight up toward the left by 360 / T degrees a
// frame, and the pixels of the quadrant it is in switch when their ratio of offsets from
// the centre is below the tangent of its angle. The comparisons are strict, the angles 90
// and 270 test nothing, and each quadrant is tested only while the hand is in it, which
// leaves a wedge before each quadrant's end on the first picture.
class ClockRule {
 public:
  ClockRule(int width, int height, int length)
      : w_(width), h_(height), cx_(width / 2), cy_(height / 2), length_(length) {}

  void operator()(TransitionMask& mask, int /*k*/) {
    const double phi = DegreesToRadians(theta_);
    const long double t = Tan(phi);
    if (theta_ < 90) {
      Sweep(mask, 0, cy_ - 1, 0, cx_ - 1, false, t);
    } else if (theta_ > 90 && theta_ <= 180) {
      Sweep(mask, cy_ + 1, h_ - 1, 0, cx_ - 1, false, t);
    } else if (theta_ > 180 && theta_ < 270) {
      Sweep(mask, cy_ + 1, h_ - 1, cx_ - 1, w_ - 1, true, t);
    } else if (theta_ > 270 && theta_ <= 360) {
      Sweep(mask, 0, cy_ - 1, cx_ - 1, w_ - 1, false, t);
    }
    theta_ = static_cast<double>(static_cast<long double>(theta_) +
                                 360.0L / static_cast<long double>(length_));
  }

 private:
  // Tests rows y0 .. y1 and columns x0 .. x1 (clipped to the picture). The ratio is
  // (x - cx) / (y - cy) in the lower-right quadrant and (cx - x) / (cy - y) elsewhere.
  void Sweep(TransitionMask& mask, int y0, int y1, int x0, int x1, bool lower_right,
             long double t) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_ - 1);
    for (int y = std::max(y0, 0); y <= std::min(y1, h_ - 1); ++y) {
      const long double down = lower_right ? y - cy_ : cy_ - y;
      for (int x = x0; x <= x1; ++x) {
        if (mask.switched(x, y)) continue;
        const long double across = lower_right ? x - cx_ : cx_ - x;
        if (across / down < t) mask.Switch(x, y);
      }
    }
  }

  int w_, h_, cx_, cy_, length_;
  double theta_ = 0;
};

// Growing disc about (W div 2, H div 2): the radius grows by s each frame and a pixel
// switches when the radius is strictly beyond its distance from the centre. With integer
// offsets and a whole radius, r > sqrt(dx^2 + dy^2) holds exactly when r^2 > dx^2 + dy^2
// (every value here is far below 2^26, so the square root cannot round across a whole
// number); each row's switched pixels are then the run |x - cx| <= a with a^2 < r^2 - dy^2,
// and a frame adds only the ends that its larger radius reaches.
class DiscRule {
 public:
  DiscRule(int width, int height, int length)
      : cx_(width / 2),
        cy_(height / 2),
        step_(DiscStep(width, height, length)),
        reach_(static_cast<std::size_t>(height), -1) {}

  void operator()(TransitionMask& mask, int /*k*/) {
    radius_ += step_;
    const std::int64_t r2 = radius_ * radius_;
    for (int y = 0; y < mask.height(); ++y) {
      const std::int64_t dy = y - cy_;
      const std::int64_t a = LargestBelowSquare(r2 - dy * dy);
      std::int64_t& before = reach_[static_cast<std::size_t>(y)];
      if (a <= before) continue;
      if (before < 0) {
        mask.SwitchRun(cx_ - a, cx_ + a, y);
      } else {
        mask.SwitchRun(cx_ - a, cx_ - before - 1, y);
        mask.SwitchRun(cx_ + before + 1, cx_ + a, y);
      }
      before = a;
    }
  }

 private:
  int cx_, cy_;
  std::int64_t step_;
  std::int64_t radius_ = 0;
  std::vector<std::int64_t> reach_;
};

// Wipes: frame k switches columns (k - 1) s - 1 .. k s - 1 of rows H - 1 down to 1 (the top
// row never switches); the two-sided wipe also switches column W - c for each such c, so
// its right band is one column narrower than its left.
class WipeRule {
 public:
  WipeRule(TransitionKind kind, int width, int length)
      : width_(width),
        both_sides_(kind == TransitionKind::kWipeSides),
        step_(WipeStep(kind, width, length)) {}

  void operator()(TransitionMask& mask, int k) const {
    const std::int64_t first = (k - std::int64_t{1}) * step_ - 1;
    const std::int64_t last = k * step_ - 1;
    for (int y = mask.height() - 1; y >= 1; --y) {
      mask.SwitchRun(first, last, y);
      if (both_sides_) mask.SwitchRun(width_ - last, width_ - first, y);
    }
  }

 private:
  int width_;
  bool both_sides_;
  std::int64_t step_;
};

void RequireLength(int length) {
  if (length < 1)
    throw std::logic_error("Internal error: a transition rule needs at least one frame");
}

}  // namespace

std::uint32_t DrawRandomBelow(std::uint32_t n) {
  std::uint32_t seed = g_seed.load();
  const std::uint32_t value = DrawBelow(seed, n);
  g_seed.store(seed);
  return value;
}

void ResetRandomGenerator() { g_seed.store(0); }

std::int64_t DissolveCount(int width, int height, int length) {
  RequireLength(length);
  const auto area =
      static_cast<long double>((std::int64_t{height} - 1) * (std::int64_t{width} - 1));
  return RoundHalfEven(area / length);
}

std::int64_t DiscStep(int width, int height, int length) {
  RequireLength(length);
  const std::int64_t cx = width / 2;
  const std::int64_t cy = height / 2;
  return RoundHalfEven(std::sqrt(static_cast<long double>(cx * cx + cy * cy)) / length);
}

std::int64_t WipeStep(TransitionKind kind, int width, int length) {
  RequireLength(length);
  const long double span = kind == TransitionKind::kWipeSides ? static_cast<long double>(width) / 2
                                                              : static_cast<long double>(width);
  return RoundHalfEven(span / length);
}

MaskRule MakeMaskRule(TransitionKind kind, int width, int height, int length) {
  RequireLength(length);
  switch (kind) {
    case TransitionKind::kDissolve:
      return DissolveRule(width, height, length);
    case TransitionKind::kCircle:
      return ClockRule(width, height, length);
    case TransitionKind::kDisc:
      return DiscRule(width, height, length);
    case TransitionKind::kWipe:
    case TransitionKind::kWipeSides:
      return WipeRule(kind, width, length);
    case TransitionKind::kBlend:
      break;
  }
  throw std::logic_error("Internal error: the cross-fade has no transition mask");
}

}  // namespace aviedit::transitions
