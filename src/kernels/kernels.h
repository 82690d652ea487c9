#pragma once

#include <cstdint>

#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"

namespace aviedit {

// Whole-picture operations. Each reads the width and height of `header`, never changes
// its inputs, and returns a new picture of which it wrote every byte.

// Each byte is round((first * index + second * (total - index)) / total); total >= 1,
// 0 <= index <= total.
FrameBuffer BlendFrames(const FrameBuffer& first, const FrameBuffer& second, BitmapHeader header,
                        std::int32_t total, std::int32_t index);

// Adds round((amount / (total + 1)) * step) to every byte, clamped to 0..255.
FrameBuffer HueFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t total,
                     std::int32_t step, std::int32_t amount);

// White where the colour distance to the pixel below or to the right reaches threshold.
FrameBuffer EdgeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t threshold);

// The rounded mean of blue, green and red, lifted by `lift` and clamped at 255.
FrameBuffer GrayFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t lift);

// Turned clockwise on screen by `angle` radians about (cx, cy), nearest pixel; outside
// positions take source pixel (0, 0).
FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx,
                        std::int32_t cy, double angle);

// The rounded mean of the (2 radius + 1)^2 box within the picture; radius >= 0.
FrameBuffer LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius);

// Bilinear scaling to new_width x new_height (each >= 1); fills `output` with the header of
// the scaled picture.
FrameBuffer ResizeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t new_width,
                        std::int32_t new_height, BitmapHeader& output);

}  // namespace aviedit
