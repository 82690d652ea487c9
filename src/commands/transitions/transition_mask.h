#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace aviedit::transitions {

// The six ways a transition frame is made, in menu order.
enum class TransitionKind {
  kBlend,      // "Blending": cross-fade
  kCircle,     // "Circle": clock-hand sweep
  kDissolve,   // "Veletlen": random dissolve
  kWipe,       // "Oldalrol": one band from the left edge
  kWipeSides,  // "Középről": two bands from the side edges to the middle
  kDisc,       // "Circle 2": growing disc
};

// For each pixel of the picture, whether a transition frame takes it from the first or
// from the second video. Rows are top-down like a FrameBuffer's and hold one selector byte
// per picture byte: 0x00 takes the first picture's byte, 0xFF the second's. Every pixel
// starts on the first picture; a switched pixel never goes back.
class TransitionMask {
 public:
  TransitionMask(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool switched(int x, int y) const {
    return row(y)[3 * static_cast<std::size_t>(x)] != 0;
  }
  // Switches pixel (x, y) to the second picture.
  void Switch(int x, int y);
  // Switches pixels first .. last (both included) of row y to the second picture; the
  // part of the run outside the picture is left alone.
  void SwitchRun(std::int64_t first, std::int64_t last, int y);
  // The selector bytes of row y, width * 3 of them.
  [[nodiscard]] const std::uint8_t* row(int y) const {
    return bytes_.data() + static_cast<std::size_t>(y) * stride();
  }
  [[nodiscard]] std::size_t stride() const { return static_cast<std::size_t>(width_) * 3; }
  // The number of switched pixels (counted over the picture; for tests and checks).
  [[nodiscard]] std::int64_t CountSwitched() const;

 private:
  std::uint8_t* mutable_row(int y) {
    return bytes_.data() + static_cast<std::size_t>(y) * stride();
  }

  int width_;
  int height_;
  std::vector<std::uint8_t> bytes_;
};

// tan x as sin x over cos x, both in extended precision, the quotient held as a double.
[[nodiscard]] double Tan(double x);

// The process-wide generator that only the random dissolve draws from. Its seed is 0 when
// the program starts, so every program run draws the same sequence; a second dissolve in
// the same run goes on where the first stopped.
//
// A draw below n: seed := seed * 134775813 + 1 (mod 2^32), then the upper 32 bits of the
// 64-bit product seed * n.
[[nodiscard]] std::uint32_t DrawRandomBelow(std::uint32_t n);
// Puts the generator back to its state at program start. Only tests call it.
void ResetRandomGenerator();

// Updates a mask for transition frame k (k = 0, 1, ... in order): the switches of frame k
// are added to those of the frames before. Made once per run for a picture of width x
// height and a transition of `length` frames (at least 1); a rule may keep state from frame
// to frame.
using MaskRule = std::function<void(TransitionMask& mask, int k)>;
[[nodiscard]] MaskRule MakeMaskRule(TransitionKind kind, int width, int height, int length);

// The per-run constants of the rules, for the tests and the messages.
[[nodiscard]] std::int64_t DissolveCount(int width, int height,
                                         int length);                    // R: R + 1 pixels a frame
[[nodiscard]] std::int64_t DiscStep(int width, int height, int length);  // the radius step
[[nodiscard]] std::int64_t WipeStep(TransitionKind kind, int width, int length);  // the band step

}  // namespace aviedit::transitions
