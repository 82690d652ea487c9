#pragma once

#include <cstdint>

#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"
#include "kernels/threads.h"

namespace aviedit {

// Whole-picture operations. Each reads the width and height of `header`, never changes
// its inputs, and returns a new picture of which it wrote every byte. `threads` says how
// many threads share the work, by the size of the picture written.
//
// Each also has a form that writes into `result` (which must not be one of its inputs)
// instead, made the picture's size when it is not: a caller that makes frame after frame
// hands the same buffer in and allocates it once.

// Each byte is round((first * index + second * (total - index)) / total); total >= 1,
// 0 <= index <= total.
[[nodiscard]] FrameBuffer BlendFrames(const FrameBuffer& first, const FrameBuffer& second,
                                      BitmapHeader header, std::int32_t total, std::int32_t index,
                                      ThreadPolicy threads = kPictureThreads);
void BlendFrames(const FrameBuffer& first, const FrameBuffer& second, BitmapHeader header,
                 std::int32_t total, std::int32_t index, ThreadPolicy threads, FrameBuffer& result);

// Adds round((amount / (total + 1)) * step) to every byte, clamped to 0..255.
[[nodiscard]] FrameBuffer HueFrame(const FrameBuffer& source, BitmapHeader header,
                                   std::int32_t total, std::int32_t step, std::int32_t amount,
                                   ThreadPolicy threads = kPictureThreads);
void HueFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t total, std::int32_t step,
              std::int32_t amount, ThreadPolicy threads, FrameBuffer& result);

// White where the colour distance to the pixel below or to the right reaches threshold.
[[nodiscard]] FrameBuffer EdgeFrame(const FrameBuffer& source, BitmapHeader header,
                                    std::int32_t threshold, ThreadPolicy threads = kPictureThreads);
void EdgeFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t threshold,
               ThreadPolicy threads, FrameBuffer& result);

// The rounded mean of blue, green and red, lifted by `lift` and clamped at 255.
[[nodiscard]] FrameBuffer GrayFrame(const FrameBuffer& source, BitmapHeader header,
                                    std::int32_t lift, ThreadPolicy threads = kPictureThreads);
void GrayFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t lift,
               ThreadPolicy threads, FrameBuffer& result);

// Turned clockwise on screen by `angle` radians about (cx, cy), nearest pixel; outside
// positions take source pixel (0, 0).
[[nodiscard]] FrameBuffer RotateFrame(const FrameBuffer& source, BitmapHeader header,
                                      std::int32_t cx, std::int32_t cy, double angle,
                                      ThreadPolicy threads = kPictureThreads);
void RotateFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t cx, std::int32_t cy,
                 double angle, ThreadPolicy threads, FrameBuffer& result);

// The rounded mean of the (2 radius + 1)^2 box within the picture; radius >= 0.
[[nodiscard]] FrameBuffer LinearFilterFrame(const FrameBuffer& source, BitmapHeader header,
                                            std::int32_t radius,
                                            ThreadPolicy threads = kPictureThreads);
void LinearFilterFrame(const FrameBuffer& source, BitmapHeader header, std::int32_t radius,
                       ThreadPolicy threads, FrameBuffer& result);

// The header of a picture scaled to width x height: the source's, with the sizes of rows
// of width x 3 bytes.
[[nodiscard]] BitmapHeader ResizedHeader(const BitmapHeader& source, std::int32_t width,
                                         std::int32_t height);

// Bilinear scaling to new_width x new_height (each >= 1); fills `output` with the header of
// the scaled picture, ResizedHeader(header, new_width, new_height).
[[nodiscard]] FrameBuffer ResizeFrame(const FrameBuffer& source, BitmapHeader header,
                                      std::int32_t new_width, std::int32_t new_height,
                                      BitmapHeader& output, ThreadPolicy threads = kPictureThreads);

}  // namespace aviedit
