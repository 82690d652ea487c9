#pragma once

#include <optional>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit::transitions {

// The dialog flows of the menu commands: each asks its inputs through the window services
// and returns the file work to run, or nothing when it ended in its dialogs.
[[nodiscard]] std::optional<Work> Blending1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Kocksods1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Veletlen1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Sztnyils1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Kzprl1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> Circle21Click(WindowServices& services, AppState& state);

}  // namespace aviedit::transitions
