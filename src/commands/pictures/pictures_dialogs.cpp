#include "commands/pictures/pictures_dialogs.h"

namespace aviedit::pictures {

std::optional<Work> Blend2pictures1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Addhue1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Sharpe1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Graypicture1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> RotatePicture1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> LinearFiltering1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

std::optional<Work> Resizing1Click(WindowServices& services, AppState&) {
  services.ShowMessage("This command is not available yet.");
  return std::nullopt;
}

}  // namespace aviedit::pictures
