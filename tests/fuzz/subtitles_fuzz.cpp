// libFuzzer target for the subtitle file reader: any bytes parse or are refused as not text
// (they hold a NUL byte), every caption is valid UTF-8 of one line, every field stays within
// its saturation bound, and the lookups agree with the lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "commands/captions/subtitle_file.h"
#include "formats/errors.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using aviedit::captions::SubtitleFile;
  using aviedit::captions::SubtitleLine;
  using aviedit::captions::SubtitleTextToUtf8;
  SubtitleFile file;
  try {
    file = SubtitleFile::Parse({data, size});
  } catch (const aviedit::Error&) {
    // Not text: refused, with a message.
    Require(std::string_view(reinterpret_cast<const char*>(data), size).find('\0') !=
            std::string_view::npos);
    return 0;
  }
  constexpr std::int64_t kBound = std::int64_t{1} << 40;
  for (const SubtitleLine& line : file.lines()) {
    Require(line.start >= -kBound && line.start <= kBound);
    Require(line.end >= -kBound && line.end <= kBound);
    // A MicroDVD caption is one line of the file; an SRT cue's lines are joined by LF.
    Require(line.text.find_first_of(file.format() == aviedit::captions::SubtitleFormat::kSrt
                                        ? "\r\x1a"
                                        : "\r\n\x1a") == std::string::npos);
    Require(SubtitleTextToUtf8(line.text) == line.text);  // valid UTF-8 stays as it is
  }
  for (const std::int64_t frame :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{25}, std::int64_t{-1},
        std::int64_t{std::numeric_limits<std::int32_t>::max()}}) {
    const std::string& caption = file.SubtitleForFrame(frame);
    bool covered = false;
    for (const SubtitleLine& line : file.lines()) {
      if (line.start <= frame && frame <= line.end) {
        Require(&caption == &line.text);
        covered = true;
        break;
      }
    }
    Require(covered || caption.empty());
  }
  return 0;
}
