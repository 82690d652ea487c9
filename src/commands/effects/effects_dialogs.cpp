#include "commands/effects/effects_dialogs.h"

namespace aviedit::effects {

std::optional<Work> Edgedetect1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> LinearFilter1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Gray1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Rotate1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

}  // namespace aviedit::effects
