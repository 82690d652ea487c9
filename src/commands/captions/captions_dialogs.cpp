#include "commands/captions/captions_dialogs.h"

namespace aviedit::captions {

std::optional<Work> Egyfeliatfelillesztse1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Subfilealillesztse1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

}  // namespace aviedit::captions
