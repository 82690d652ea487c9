/*
 * Derives a video's whole frame rate and length in seconds from its headers, reads a file's first
 * four bytes, and copies stored frames to a writer. The length and the copy check both go through
 * WholeFrameRate, so both throw on a rate it refuses.
 */
#include "commands/editing/frame_copy.h"

#include <array>

#include "formats/binary_file.h"
#include "formats/errors.h"
#include "kernels/round_half_even.h"

namespace aviedit::editing {

std::int64_t WholeFrameRate(const AviStreamHeader& stream, const std::string& name) {
  // 30000 / 1001 is about 29.97 and gives 30. A zero dwScale skips the division and takes 0, to
  // meet the refusal below.
  const std::int64_t rate = stream.dwScale == 0
                                ? 0
                                : RoundHalfEven(static_cast<long double>(stream.dwRate) /
                                                static_cast<long double>(stream.dwScale));
  if (rate <= 0) {
    throw Error("The frame rate of the video cannot be computed (" + std::to_string(stream.dwRate) +
                "/" + std::to_string(stream.dwScale) + " frames per second): " + name);
  }
  return rate;
}

std::int64_t WholeSeconds(std::int64_t frames, std::int64_t rate) {
  return RoundHalfEven(static_cast<long double>(frames) / static_cast<long double>(rate));
}

std::int64_t VideoSeconds(const AviReader& video) {
  return WholeSeconds(video.frame_count(), WholeFrameRate(video.stream_header(), video.path()));
}

void RequireCopyable(const AviReader& video) {
  video.RequireTrueColour();
  // Called only for its throw; the rate itself is dropped.
  WholeFrameRate(video.stream_header(), video.path());
}

std::optional<std::string> FirstCode(const std::string& path) {
  try {
    const BinaryFile file(path, BinaryFile::Mode::kRead);
    if (file.Size() < 4) return std::nullopt;
    std::array<std::uint8_t, 4> code{};
    file.ReadAt(0, code);
    return std::string(code.begin(), code.end());
  } catch (const Error&) {
    return std::nullopt;
  }
}

void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::vector<std::uint8_t>& buffer, Reporter& reporter) {
  // Sized once to the output's frame, so the caller's buffer may come in at any size.
  buffer.resize(output.frame_bytes());
  for (int k = first; k < first + count; ++k) {
    reporter.CheckStop();
    output.CopyStoredFrame(input, k, buffer);
    reporter.StepProgress(1);
  }
}

}  // namespace aviedit::editing
