#include "commands/transitions/transitions_dialogs.h"

namespace aviedit::transitions {

std::optional<Work> Blending1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Kocksods1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Veletlen1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Sztnyils1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Kzprl1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Circle21Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

}  // namespace aviedit::transitions
