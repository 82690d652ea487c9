/*
 * Defines the join and split subcommands. CLI11 writes the words of the command line into one
 * parameter object for each command, and the command's callback hands that object to an opening
 * step and then to the work itself. Each callback first names its input videos to the runner and
 * does the rest inside Run. The --no-sound flags only clear a field, which the opening step
 * receives with the others.
 */
#include <memory>

#include "cli/no_sound_hint.h"
#include "cli/output_names.h"
#include "cli/subcommands.h"
#include "cli/whole_numbers.h"
#include "commands/editing/join_videos.h"
#include "commands/editing/split_video.h"

namespace aviedit::cli {

void AddEditingCommands(CLI::App& app, CliRunner& runner) {
  auto* join = app.add_subcommand("join", "Write a video that plays FIRST and then SECOND");
  // The options hold references into this object and are filled after this function has returned,
  // so the copies of the pointer in the lambdas keep it alive. A plain local would leave the
  // options dangling.
  auto join_params = std::make_shared<editing::JoinParams>();
  join->add_option("FIRST", join_params->first, "The first video")->required();
  join->add_option("SECOND", join_params->second, "The second video")->required();
  join->add_option("-o,--output", join_params->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  join->add_flag(
      "--no-sound", [join_params](std::int64_t) { join_params->sound = false; },
      "Write the video without sound");
  join->callback([&runner, join_params] {
    runner.About({join_params->first, join_params->second});
    runner.Run([&](Reporter& reporter) {
      // Only the opening step is wrapped: a sound mismatch found there gains the --no-sound hint,
      // while errors from the joining itself pass through unchanged.
      editing::JoinVideos(WithNoSoundHint([&] { return editing::OpenJoinInputs(*join_params); }),
                          reporter);
    });
  });

  auto* split = app.add_subcommand(
      "split", "Cut a video after a whole second into DIR/output1.avi and DIR/output2.avi");
  auto split_params = std::make_shared<editing::SplitParams>();
  split->add_option("VIDEO", split_params->video, "The video")->required();
  split->add_option("--at", split_params->cut, "Where to cut, in whole seconds")
      ->transform(WholeNumber())
      ->capture_default_str();
  split
      ->add_option("-d,--directory", split_params->directory,
                   "The folder for output1.avi and output2.avi (made when missing)")
      ->capture_default_str();
  split->add_flag(
      "--no-sound", [split_params](std::int64_t) { split_params->sound = false; },
      "Write the parts without sound");
  split->callback([&runner, split_params] {
    runner.About({split_params->video});
    runner.Run([&](Reporter& reporter) {
      editing::SplitVideo(editing::OpenSplitInputs(*split_params), reporter);
    });
  });
}

}  // namespace aviedit::cli
