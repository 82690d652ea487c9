#include "commands/core/frame_writing.h"

namespace aviedit {

void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter) {
  for (int k = first; k < first + count; ++k) {
    reporter.CheckStop();
    output.CopyStoredFrame(input, k, buffer);
    reporter.StepProgress(1);
  }
}

void FinishVideo(AviWriter& writer, Reporter& reporter, const std::string& done_text) {
  reporter.CheckStop();
  writer.Finish();
  reporter.Done(done_text);
}

}  // namespace aviedit
