#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/avi_layout.h"
#include "formats/binary_file.h"

// The frame chunks of a video stream as its indexes point at them.

namespace aviedit {

// "NNdb" and "NNdc" of one stream.
using FrameCodes = std::array<std::uint32_t, 2>;

[[nodiscard]] FrameCodes FrameCodesOf(int stream_number);
[[nodiscard]] bool IsFrameCode(std::uint32_t code, const FrameCodes& codes);

// The frame chunk whose header an index entry (`entry`, listing frame `frame`) says stands at
// `position`, checked to be a frame chunk of the stream that fits the file.
[[nodiscard]] FrameChunk IndexedFrame(const BinaryFile& file, std::int64_t file_size,
                                      std::int64_t position, const FrameCodes& codes,
                                      std::size_t entry, std::size_t frame);

}  // namespace aviedit
