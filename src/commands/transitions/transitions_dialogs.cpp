#include "commands/transitions/transitions_dialogs.h"

#include <string>

#include "commands/core/number_parsing.h"
#include "commands/transitions/transition_work.h"

namespace aviedit::transitions {
namespace {

// The flow every transition shares: the opened video, a second video from the open
// dialog, then the transition length from "Attunesi ido".
std::optional<Work> TransitionFlow(WindowServices& services, const AppState& state,
                                   TransitionKind kind) {
  if (!state.FrameLoaded) {
    services.ShowMessage("Please open the input file!");
    return std::nullopt;
  }
  std::optional<std::string> second = services.RunOpenDialog();
  if (!second) return std::nullopt;
  const std::string text = services.InputBox("Attunesi ido", "Attunesi ido",
                                             std::to_string(DefaultTransitionLength(kind)));
  TransitionParams params;
  params.kind = kind;
  params.first = state.InputFileName;
  params.second = *second;
  params.output = state.OutputFileName;
  params.length = ParseInteger(text);
  return Work(
      [params](Reporter& reporter) { RunTransition(OpenTransitionInputs(params), reporter); });
}

}  // namespace

std::optional<Work> Blending1Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kBlend);
}

std::optional<Work> Kocksods1Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kCircle);
}

std::optional<Work> Veletlen1Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kDissolve);
}

std::optional<Work> Sztnyils1Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kWipe);
}

std::optional<Work> Kzprl1Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kWipeSides);
}

std::optional<Work> Circle21Click(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, TransitionKind::kDisc);
}

}  // namespace aviedit::transitions
