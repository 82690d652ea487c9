/*
 * Gets whole numbers from input boxes and edit fields, and tells a command whether a video is
 * open. The number readers share ParseInteger; AskNumber and EditNumber let its errors pass to the
 * caller, while AskNumberAgain turns a NumberError into a message and asks again.
 */
#include "commands/core/dialog_inputs.h"

#include "commands/core/number_parsing.h"
#include "formats/errors.h"

#include <optional>

namespace aviedit {
namespace {

// A box's title as a message names it: without the colon and blanks some titles end in.
std::string BoxName(std::string title) {
  while (!title.empty() && (title.back() == ' ' || title.back() == ':')) title.pop_back();
  return title;
}

}  // namespace

std::int32_t AskNumber(WindowServices& services, const std::string& title,
                       const std::string& prompt, const std::string& default_text) {
  return ParseInteger(services.InputBox(title, prompt, default_text));
}

std::int32_t AskNumberAgain(WindowServices& services, const std::string& title,
                            const std::string& prompt, const std::string& default_text,
                            const std::function<std::string(std::int32_t)>& refuse) {
  std::string shown = default_text;
  for (;;) {
    const std::optional<std::string> answer = services.AskText(title, prompt, shown);
    if (!answer) throw Cancelled();
    std::string why;
    std::int32_t value = 0;
    try {
      value = ParseInteger(*answer);
      if (refuse) why = refuse(value);
    } catch (const NumberError& e) {
      // Text that is no number takes the same path as a refused one: `why` is filled, so the box
      // comes back.
      why = e.what();
    }
    // An empty reason is the sign of acceptance, so `refuse` must return some text to turn a
    // number down.
    if (why.empty()) return value;
    services.ShowMessage(BoxName(title) + ": " + why);
    shown = *answer;
  }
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
