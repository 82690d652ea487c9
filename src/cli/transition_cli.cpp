/*
 * Defines the transition subcommand, which takes the kind as a word and joins two videos with it.
 * The parse leaves the kind and the length in holders of their own, and the callback turns them
 * into parameters before it opens the inputs and runs the work.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/no_sound_hint.h"
#include "cli/output_names.h"
#include "cli/subcommands.h"
#include "cli/whole_numbers.h"
#include "commands/transitions/transition_work.h"

namespace aviedit::cli {
namespace {

using transitions::TransitionKind;

// One table serves both the check on KIND and the lookup in the callback, so a word that passes
// the check is sure to be found. A new kind also has to be added to the option's help text, which
// is written by hand.
const std::map<std::string, TransitionKind>& TransitionNames() {
  static const std::map<std::string, TransitionKind> names{
      {"blend", TransitionKind::kBlend},          {"circle", TransitionKind::kCircle},
      {"dissolve", TransitionKind::kDissolve},    {"wipe", TransitionKind::kWipe},
      {"wipe-sides", TransitionKind::kWipeSides}, {"disc", TransitionKind::kDisc},
  };
  return names;
}

}  // namespace

void AddTransitionCommands(CLI::App& app, CliRunner& runner) {
  auto* command = app.add_subcommand(
      "transition", "Join two videos with a transition of a chosen length in frames");
  auto params = std::make_shared<transitions::TransitionParams>();
  auto kind = std::make_shared<std::string>();
  // Left empty when --length is absent, because the default depends on the kind and is settled
  // only after the parse.
  auto length = std::make_shared<std::optional<std::int64_t>>();
  command->add_option("KIND", *kind, "blend, circle, dissolve, wipe, wipe-sides or disc")
      ->required()
      ->check(CLI::IsMember(TransitionNames()));
  command->add_option("FIRST", params->first, "The video that plays first")->required();
  command->add_option("SECOND", params->second, "The video that takes over")->required();
  command
      ->add_option("--length", *length,
                   "Transition frames (default 25 for circle, 75 for the others)")
      ->transform(WholeNumber());
  command->add_option("-o,--output", params->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  command->add_flag(
      "--no-sound", [params](std::int64_t) { params->sound = false; },
      "Write the video without sound");
  command->callback([&runner, params, kind, length] {
    params->kind = TransitionNames().at(*kind);
    // Must follow the line above, as the default is looked up by params->kind. A given --length 50
    // is used as it is for every kind.
    params->length = length->value_or(transitions::DefaultTransitionLength(params->kind));
    runner.About({params->first, params->second});
    runner.Run([&](Reporter& reporter) {
      // The inputs are opened before RunTransition is entered, so only errors from opening can
      // gain the --no-sound hint.
      transitions::RunTransition(
          WithNoSoundHint([&] { return transitions::OpenTransitionInputs(*params); }), reporter);
    });
  });
}

}  // namespace aviedit::cli
