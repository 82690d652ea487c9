#include "commands/core/dialog_inputs.h"

#include "commands/core/number_parsing.h"

namespace aviedit {

std::int32_t AskNumber(WindowServices& services, const std::string& title,
                       const std::string& prompt, const std::string& default_text) {
  return ParseInteger(services.InputBox(title, prompt, default_text));
}

std::int32_t EditNumber(const WindowServices& services, EditField field) {
  return ParseInteger(services.EditText(field));
}

bool VideoIsOpen(WindowServices& services, const AppState& state) {
  if (state.FrameLoaded) return true;
  services.ShowMessage("Please open a file!");
  return false;
}

}  // namespace aviedit
