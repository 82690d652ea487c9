#pragma once

#include <cstdint>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/avi_layout.h"
#include "formats/binary_file.h"
#include "formats/frame_chunks.h"

// Reading the frame positions of an OpenDML file from its indexes: the super index (indx) in
// the video stream's strl points at one standard index (ix00) per RIFF form, and each of
// those gives its frames' data positions from a 64-bit base.

namespace aviedit {

// Where a stream's super index chunk holds its data.
struct SuperIndexChunk {
  std::int64_t data = 0;
  std::uint32_t size = 0;
};

// The chunks of the stream (its chunk codes `codes`: "NNdb"/"NNdc" for frames, "NNwb" for
// sound) that the super index lists, checked as idx1 entries are (each points at a frame
// chunk of the stream that fits the file) and to lie inside one of `movies`. Gives nothing
// when the index lists no entries or is of a kind this reader does not use (field indexes,
// another stream's), so that the caller falls back on the other ways; refuses an index whose
// entries point anywhere else.
[[nodiscard]] FrameTable FramesFromSuperIndex(BinaryFile& file, const SuperIndexChunk& indx,
                                              const std::vector<MoviRange>& movies,
                                              int stream_number, const FrameCodes& codes,
                                              FrameTable::EmptyChunks empty = {});

}  // namespace aviedit
