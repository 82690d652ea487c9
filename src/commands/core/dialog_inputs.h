#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "commands/core/app_state.h"
#include "commands/core/window_services.h"

namespace aviedit {

// The canvas row where a frame's top row is drawn, below the controls: the preview, and the
// surface positions the caption commands take (frame row r stands at canvas row r + 80).
inline constexpr int kFrameTop = 80;

// An input box whose answer must be a whole number (ParseInteger's rule); Cancel gives the
// default text, which is parsed the same way.
[[nodiscard]] std::int32_t AskNumber(WindowServices& services, const std::string& title,
                                     const std::string& prompt, const std::string& default_text);

// An input box whose answer must be a whole number (ParseInteger's rule) that `refuse`
// accepts: `refuse` gives why a number will not do, or nothing. A refused answer is shown
// in a message that names the box by its title, and the box is asked again holding what
// was typed; the boxes answered before keep their answers. Cancel ends the command
// (throws Cancelled).
[[nodiscard]] std::int32_t AskNumberAgain(
    WindowServices& services, const std::string& title, const std::string& prompt,
    const std::string& default_text,
    const std::function<std::string(std::int32_t)>& refuse = nullptr);

// The whole number an edit field holds (the output length in Edit3, the frame in Edit4).
[[nodiscard]] std::int32_t EditNumber(const WindowServices& services, EditField field);

// True when a video is open; otherwise shows "Please open a file!" and gives false, and the
// command ends there.
[[nodiscard]] bool VideoIsOpen(WindowServices& services, const AppState& state);

}  // namespace aviedit
