#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/avi_layout.h"
#include "formats/binary_file.h"
#include "formats/frame_chunks.h"

// The walk over a movi list that finds a stream's frame chunks when no index lists them.

namespace aviedit {

// "LIST rec " groups are entered this deep and no deeper; a deeper one is refused.
inline constexpr int kMaxListDepth = 8;
// Bytes that are not a chunk are passed over up to this many, to the next chunk code.
inline constexpr std::int64_t kResyncBytes = 1 << 20;

// What a walk found beside the frames.
struct MoviWalkNotes {
  std::vector<std::string> repairs;  // one line per repair: "13 bytes skipped at byte 5000"
  bool cut_frame = false;            // the last frame chunk runs past the end of the list
};

// Appends the frame chunks of the stream (`codes`) that the movi list holds from `start` on,
// in file order, those inside "LIST rec " groups included. The chunk headers are read in large
// blocks, so that a list of many small chunks costs few reads. Bytes that are no chunk are
// passed over to the next chunk code within kResyncBytes (the walk ends where none is found),
// and a chunk that runs past the end of the list ends the walk, as a cut capture does.
void WalkMoviList(const BinaryFile& file, const MoviRange& movi, std::int64_t start,
                  const FrameCodes& codes, FrameTable& frames, MoviWalkNotes& notes);

}  // namespace aviedit
