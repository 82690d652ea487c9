#include "commands/editing/editing_dialogs.h"

namespace aviedit::editing {

std::optional<Work> N2files1files1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> N1File2Files1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

}  // namespace aviedit::editing
