/*
 * Turns the loaded video, a second one picked in a dialog and a typed length into deferred
 * transition work, returning nothing if no video is loaded or the dialog is cancelled.
 */
#include "commands/transitions/transitions_dialogs.h"

#include <string>

#include "commands/core/number_parsing.h"
#include "commands/transitions/transition_work.h"

namespace aviedit::transitions {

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
  // The parameters are captured by copy, so later changes to the window's state do not reach the
  // work. The videos are opened only when it runs.
  return Work(
      [params](Reporter& reporter) { RunTransition(OpenTransitionInputs(params), reporter); });
}

}  // namespace aviedit::transitions
