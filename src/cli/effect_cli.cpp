/*
 * Defines the in-place effects, one subcommand under effect for each kind, and undo beside it at
 * the top level. A shared builder sets up what the kinds have in common and returns the
 * subcommand, so that blur and rotate can add their own number. Each kind has its own parameter
 * object, filled by the parse and read by the callback, which opens the inputs and applies the
 * effect inside the runner's Run.
 */
#include <cstdint>
#include <memory>
#include <string>

#include "cli/subcommands.h"
#include "cli/whole_numbers.h"
#include "commands/effects/frame_effects.h"
#include "formats/rollback_journal.h"

namespace aviedit::cli {
namespace {

CLI::App* AddEffectKind(CLI::App& effect, CliRunner& runner, const std::string& name,
                        const std::string& description, effects::FrameEffect kind,
                        const std::shared_ptr<effects::FrameEffectParams>& params) {
  // Picking the subcommand picks the effect: the kind is stored now, and the callback finds it in
  // the same object as the parsed options.
  params->effect = kind;
  CLI::App* command = effect.add_subcommand(name, description);
  command->add_option("VIDEO", params->video, "The video, changed in place")->required();
  command->add_option("--start", params->start, "The first frame, counted from 0")
      ->transform(WholeNumber())
      ->capture_default_str();
  command->add_option("--end", params->end, "The last frame, included")
      ->transform(WholeNumber())
      ->capture_default_str();
  command->add_flag(
      "--no-undo", [params](std::int64_t) { params->undo = false; },
      "Save no journal: faster on a copy, but a stop leaves the frames before it changed and "
      "nothing can be undone");
  // The copied pointer keeps the parameters alive after setup; edges and gray pass a temporary, so
  // the lambdas become its owners. The runner is held by reference and must outlive the parse.
  command->callback([&runner, params] {
    runner.About({params->video});
    runner.Run([&](Reporter& reporter) {
      effects::ApplyFrameEffect(effects::OpenFrameEffectInputs(*params), reporter);
    });
  });
  return command;
}

void AddUndoCommand(CLI::App& app, CliRunner& runner) {
  auto video = std::make_shared<std::string>();
  CLI::App* undo = app.add_subcommand(
      "undo", "Take back the last in-place effect of a video, from the journal beside it");
  undo->add_option("VIDEO", *video, "The video, changed in place")->required();
  undo->callback([&runner, video] {
    runner.About({*video});
    runner.Run([&](Reporter& reporter) {
      // The result is dropped on purpose; an exception skips the closing message below.
      static_cast<void>(UndoLastChange(*video));
      reporter.Done("Kesz!");
    });
  });
}

}  // namespace

void AddEffectCommands(CLI::App& app, CliRunner& runner) {
  using effects::FrameEffect;
  using effects::FrameEffectParams;
  CLI::App* effect = app.add_subcommand("effect", "Apply an effect to a range of frames in place");
  // Exactly one kind must follow, since effect has no callback of its own and would do nothing
  // alone.
  effect->require_subcommand(1);

  AddEffectKind(*effect, runner, "edges", "An edge map (threshold 30)", FrameEffect::kEdges,
                std::make_shared<FrameEffectParams>());

  auto blur = std::make_shared<FrameEffectParams>();
  AddEffectKind(*effect, runner, "blur", "A box blur", FrameEffect::kBlur, blur)
      ->add_option("--radius", blur->radius, "The blur radius")
      ->transform(WholeNumber())
      ->capture_default_str();

  AddEffectKind(*effect, runner, "gray", "Gray", FrameEffect::kGray,
                std::make_shared<FrameEffectParams>());

  auto rotate = std::make_shared<FrameEffectParams>();
  AddEffectKind(*effect, runner, "rotate", "Turned clockwise about the picture's middle",
                FrameEffect::kRotate, rotate)
      ->add_option("--degrees", rotate->degrees, "The angle in degrees")
      ->transform(WholeNumber())
      ->capture_default_str();

  AddUndoCommand(app, runner);
}

}  // namespace aviedit::cli
