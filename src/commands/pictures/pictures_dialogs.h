#pragma once

#include <optional>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit::pictures {

// The dialog flows of the menu commands: each asks its inputs through the window services
// and returns the file work to run, or nothing when it ended in its dialogs.
[[nodiscard]] std::optional<Work> Blend2pictures1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Addhue1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Sharpe1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Graypicture1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> RotatePicture1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> LinearFiltering1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Resizing1Click(WindowServices& services, AppState& state);

}  // namespace aviedit::pictures
