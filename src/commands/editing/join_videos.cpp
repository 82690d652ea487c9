#include "commands/editing/join_videos.h"

#include <vector>

#include "commands/editing/frame_copy.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit::editing {

void JoinVideos(const JoinParams& params, Reporter& reporter) {
  RefuseOutputOverInput(params.output, params.first);
  RefuseOutputOverInput(params.output, params.second);
  AviReader first(params.first);
  AviReader second(params.second);
  if (!HeadersMatch(first.header(), second.header())) {
    throw Error("A ket file nem rakhato ossze.");
  }
  RequireCopyable(first);
  RequireCopyable(second);

  // The output declares exactly the frames it holds, whatever whole number of seconds
  // each input would round to.
  const std::int64_t total = std::int64_t{first.frame_count()} + second.frame_count();
  CheckVideoFits(total, first.width(), first.height());
  const int frames = static_cast<int>(total);
  reporter.SetProgress(0, frames, 1);

  AviWriter output(params.output, first.header(), frames);
  std::vector<std::uint8_t> buffer;
  CopyStoredFrames(first, 0, first.frame_count(), output, buffer, reporter);
  CopyStoredFrames(second, 0, second.frame_count(), output, buffer, reporter);
  reporter.CheckStop();
  output.Finish();
  reporter.Done("Kesz!");
}

}  // namespace aviedit::editing
