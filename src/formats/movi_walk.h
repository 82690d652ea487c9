#pragma once

#include <cstdint>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/avi_layout.h"
#include "formats/binary_file.h"
#include "formats/frame_chunks.h"

// The walk over a movi list that finds a stream's frame chunks when no index lists them.

namespace aviedit {

// "LIST rec " groups are entered this deep and no deeper; a deeper one is refused.
inline constexpr int kMaxListDepth = 8;

// Appends the frame chunks of the stream (`codes`) that the movi list holds, in file order,
// those inside "LIST rec " groups included. The chunk headers are read in large blocks, so
// that a list of many small chunks costs few reads.
void WalkMoviList(const BinaryFile& file, const MoviRange& movi, const FrameCodes& codes,
                  std::vector<FrameChunk>& frames);

}  // namespace aviedit
