#include "commands/editing/join_videos.h"

#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "commands/core/mismatch.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "commands/editing/chosen_video.h"
#include "commands/editing/frame_rate.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit::editing {

JoinInputs OpenJoinInputs(JoinParams params, const TitleSink& title) {
  // Both are read before any refusal, so that the title shows the second one's code.
  ChosenVideo first(params.first, title);
  ChosenVideo second(params.second, title);
  RefuseOutputOverInput(params.output, params.first);
  RefuseOutputOverInput(params.output, params.second);
  JoinInputs inputs{std::move(params), first.Take(), second.Take()};
  if (!HeadersMatch(inputs.first.header(), inputs.second.header())) {
    throw Error(MismatchText("A ket file nem rakhato ossze.", inputs.first.path(),
                             inputs.first.header(), inputs.second.path(), inputs.second.header()));
  }
  // Only the refusals matter here: the output declares its own rate.
  static_cast<void>(CopyableFrameRate(inputs.first));
  static_cast<void>(CopyableFrameRate(inputs.second));
  // Refuses sound that cannot be joined before anything is written.
  if (inputs.params.sound) static_cast<void>(JoinedSound(inputs.first, inputs.second, 0));
  return inputs;
}

void JoinVideos(JoinInputs inputs, Reporter& reporter) {
  AviReader& first = inputs.first;
  AviReader& second = inputs.second;
  PassOnRepairs(first, reporter);
  PassOnRepairs(second, reporter);
  // The output declares exactly the frames it holds, whatever whole number of seconds
  // each input would round to.
  const std::int64_t total = std::int64_t{first.frame_count()} + second.frame_count();
  CheckVideoFits(total, first.width(), first.height());
  const int frames = static_cast<int>(total);
  reporter.SetProgress(0, frames, 1);

  AviWriter output(
      inputs.params.output, first.header(), frames,
      inputs.params.sound ? WarnedTrack(JoinedSound(first, second, 0), reporter) : SoundTrack{});
  std::vector<std::uint8_t> buffer = StoredFrameBuffer(output, frames);
  CopyStoredFrames(first, 0, first.frame_count(), output, buffer, reporter);
  CopyStoredFrames(second, 0, second.frame_count(), output, buffer, reporter);
  FinishVideo(output, reporter, "Kesz!");
}

}  // namespace aviedit::editing
