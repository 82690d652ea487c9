#include "commands/effects/effects_dialogs.h"

#include <string>
#include <utility>

#include "commands/core/dialog_inputs.h"
#include "commands/effects/frame_effects.h"
#include "formats/rollback_journal.h"

namespace aviedit::effects {
namespace {

// The questions of an effect: the range first, before anything is known of the video,
// then the effect's own number, if it has one.
FrameEffectParams AskEffect(WindowServices& services, FrameEffect effect) {
  FrameEffectParams params;
  params.effect = effect;
  params.start = AskNumber(services, "Start", "Start", "1");
  params.end = AskNumber(services, "End", "End", "100");
  if (effect == FrameEffect::kBlur) {
    params.radius = AskNumber(services, "Sugar megadasa: ", "Kerem adjon meg egy sugarat", "3");
  } else if (effect == FrameEffect::kRotate) {
    params.degrees = AskNumber(services, "Fok:", "Fok:", "90");
  }
  return params;
}

// Whether the effect may run: its journal fits in the limit, or the user chose to run it
// without undo when it does not (No ends the command).
bool UndoFitsOrUserDoesWithout(WindowServices& services, FrameEffectInputs& inputs) {
  const std::int64_t needed = JournalBytes(inputs);
  const std::int64_t limit = JournalLimit(inputs.video.path());
  if (needed <= limit) return true;
  const auto mib = [](std::int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
  if (!services.AskYesNo("Undo", "Saving the frames for undo needs " + mib(needed) +
                                     " MiB, more than the journal may take here (" + mib(limit) +
                                     " MiB).\nRun " + EffectDescription(inputs.params) +
                                     " without undo?")) {
    return false;
  }
  inputs.params.undo = false;
  return true;
}

// The effect's questions, then its work on the opened video, or "Please open a file!" when
// none is open; the input boxes have been asked either way. The video is opened and
// checked here, once.
std::optional<Work> EffectFlow(WindowServices& services, const AppState& state,
                               FrameEffect effect) {
  FrameEffectParams params = AskEffect(services, effect);
  if (!VideoIsOpen(services, state)) return std::nullopt;
  params.video = state.InputFileName;
  params.expected_header = state.CurrentHeader;
  FrameEffectInputs inputs = OpenFrameEffectInputs(std::move(params));
  if (!UndoFitsOrUserDoesWithout(services, inputs)) return std::nullopt;
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    ApplyFrameEffect(std::move(inputs), reporter);
  });
}

}  // namespace

std::optional<Work> Edgedetect1Click(WindowServices& services, AppState& state) {
  return EffectFlow(services, state, FrameEffect::kEdges);
}

std::optional<Work> LinearFilter1Click(WindowServices& services, AppState& state) {
  return EffectFlow(services, state, FrameEffect::kBlur);
}

std::optional<Work> Gray1Click(WindowServices& services, AppState& state) {
  return EffectFlow(services, state, FrameEffect::kGray);
}

std::optional<Work> Rotate1Click(WindowServices& services, AppState& state) {
  return EffectFlow(services, state, FrameEffect::kRotate);
}

}  // namespace aviedit::effects
