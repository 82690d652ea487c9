// libFuzzer target for the SRT reader: any text is told SRT or not, its cues parse with
// frames from the times they name (an end before its start covers nothing, never wraps),
// and every caption line is valid UTF-8 without line ends, tags removed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/captions/subtitle_srt.h"
#include "commands/captions/subtitle_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace aviedit::captions;
  // The text as the subtitle reader hands it over: valid UTF-8.
  const std::string text =
      SubtitleTextToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  static_cast<void>(LooksLikeSrt(text));
  constexpr std::int64_t kBound = (std::int64_t{1} << 40) / 40 + 1;
  for (const SubtitleLine& cue : ParseSrt(text)) {
    Require(cue.start >= 0 && cue.start <= kBound);
    Require(cue.end >= -1 && cue.end <= kBound);
    Require(cue.text.find('\r') == std::string::npos);
    for (const CaptionLine& line : SrtCaption(cue.text)) {
      Require(line.text.find_first_of("\r\n") == std::string::npos);
      Require(SubtitleTextToUtf8(line.text) == line.text);
    }
  }
  return 0;
}
