/*
 * Passes frames through one caller-owned buffer, checking for a stop before each read so that no
 * frame is left half-copied.
 */
#include "commands/core/stored_frames.h"

namespace aviedit {

void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter) {
  for (int k = first; k < first + count; ++k) {
    reporter.CheckStop();
    input.ReadFrameBottomUp(k, buffer);
    output.WriteStoredFrame(buffer);
    reporter.StepProgress(1);
  }
}

}  // namespace aviedit
