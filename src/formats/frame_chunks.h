#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <string>

#include "formats/avi_layout.h"
#include "formats/binary_file.h"
#include "formats/errors.h"

// The frame chunks of a video stream as its indexes point at them.

namespace aviedit {

// "NNdb" and "NNdc" of one stream.
using FrameCodes = std::array<std::uint32_t, 2>;

[[nodiscard]] FrameCodes FrameCodesOf(int stream_number);
[[nodiscard]] bool IsFrameCode(std::uint32_t code, const FrameCodes& codes);

// An index that cannot be used as it stands: its text is the "Damaged AVI file" message, and
// `problem` says what is wrong with the index, so that a reader may walk the movi list instead.
class DamagedIndex : public Error {
 public:
  DamagedIndex(const BinaryFile& file, const std::string& problem);
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

// True when `code` can be the code of a chunk in a movi list: a stream's chunk ("NNxx"), a
// group ("rec ", "LIST") or "JUNK". Anything else in an index means it is not an index.
[[nodiscard]] bool IsMoviChunkCode(std::uint32_t code);

// The frame chunk whose header an index entry (`entry`, listing frame `frame`) says stands at
// `position`, checked to be a frame chunk of the stream that fits the file.
[[nodiscard]] FrameChunk IndexedFrame(const BinaryFile& file, std::int64_t file_size,
                                      std::int64_t position, const FrameCodes& codes,
                                      std::size_t entry, std::size_t frame);

}  // namespace aviedit
