#include "commands/core/frame_writing.h"

namespace aviedit {

void FinishVideo(AviWriter& writer, Reporter& reporter, const std::string& done_text) {
  reporter.CheckStop();
  writer.Finish();
  reporter.Done(done_text);
}

}  // namespace aviedit
