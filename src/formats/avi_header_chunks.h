#pragma once

#include <cstdint>
#include <string>

#include "formats/bitmap_header.h"
#include "formats/bytes.h"
#include "formats/fourcc.h"

// The header chunks that both layouts of a video we write share.

namespace aviedit {

// The frame rate every video we write declares.
inline constexpr int kOutputFramesPerSecond = 25;
// Every frame chunk's code.
inline constexpr std::uint32_t kFrameCode = FourccValue("00dc");

// avih for `frames` frames of w x h pixels, with the index flag set.
void MainHeaderChunk(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h,
                     std::uint32_t streams = 1);
// strh of the one video stream, `frames` long.
void StreamHeaderChunk(ByteSink& b, std::uint32_t frames, std::int32_t w, std::int32_t h);
// strf: the 40-byte info header of a bottom-up picture of height h.
void StreamFormatChunk(ByteSink& b, const BitmapHeader& header, std::int32_t h);
// The credit and the time of writing, two text records of 41 bytes each.
void CreditRecords(ByteSink& b);
inline constexpr std::size_t kCreditRecordBytes = 82;

}  // namespace aviedit
