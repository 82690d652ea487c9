/*
 * Rewrites a video by copying the stored frames its reader delivers into a new file. The repairs
 * are passed on first, then the frame count and size are checked, and only then is the writer
 * made, followed by the copying and the finish.
 */
#include "commands/viewing/repair_video.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "commands/core/opened_video.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "formats/avi_writer.h"
#include "formats/output_file.h"

namespace aviedit::viewing {

RepairInputs OpenRepairInputs(RepairParams params) {
  AviReader video = OpenTrueColourVideo(params.video);
  return {std::move(params), std::move(video)};
}

void RepairVideo(RepairInputs inputs, Reporter& reporter) {
  const RepairParams& params = inputs.params;
  RefuseOutputOverInput(params.output, params.video);
  AviReader& input = inputs.video;
  PassOnRepairs(input, reporter);
  const int count = input.frame_count();
  CheckVideoFits(count, input.width(), input.height());
  // With sound off, an empty track is passed and the input's sound is not read for copying.
  AviWriter writer(params.output, input.header(), count,
                   params.sound ? WarnedTrack(CopiedSound(input), reporter) : SoundTrack{});
  reporter.SetProgress(0, count, 0);
  std::vector<std::uint8_t> buffer = StoredFrameBuffer(writer, count);
  CopyStoredFrames(input, 0, count, writer, buffer, reporter);
  FinishVideo(writer, reporter, "Kesz");
}

}  // namespace aviedit::viewing
