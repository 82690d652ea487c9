#pragma once

#include <cstdint>

#include "formats/frame_buffer.h"

// The kernels' rules applied pixel by pixel, with no precomputation: the references that
// the kernel tests compare the fast kernels with, and that the benchmarks time them against.
namespace aviedit::reference {

// Random bytes, or (with `levels`) bytes drawn from a few values, which makes the exact
// halves of the rounding rules common.
[[nodiscard]] FrameBuffer RandomFrame(int width, int height, std::uint32_t seed,
                                      bool levels = false);

[[nodiscard]] FrameBuffer Blend(const FrameBuffer& a, const FrameBuffer& b, int total, int index);
[[nodiscard]] FrameBuffer Hue(const FrameBuffer& in, int total, int step, int amount);
[[nodiscard]] FrameBuffer Edge(const FrameBuffer& in, int threshold);
[[nodiscard]] FrameBuffer Gray(const FrameBuffer& in, int lift);
[[nodiscard]] FrameBuffer Rotate(const FrameBuffer& in, int cx, int cy, double angle);
[[nodiscard]] FrameBuffer Resize(const FrameBuffer& in, int new_width, int new_height);

// The plain box: every pixel of the picture within `radius` in both directions visited for
// each result pixel, (2 radius + 1)^2 visits at most; rows in parallel.
[[nodiscard]] FrameBuffer Box(const FrameBuffer& in, int radius);

// The same box means from column sums, all in 64 bits: every byte column summed over the
// box's rows (a row added when the box reaches it, taken away when the box leaves it), each
// box's sum the difference of two prefixes of those, divided exactly. Its cost does not
// grow with the radius, so it reaches boxes far larger than Box can visit in a test's time.
[[nodiscard]] FrameBuffer BoxByColumns(const FrameBuffer& in, int radius);

}  // namespace aviedit::reference
