#pragma once

#include <optional>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit::editing {

// The dialog flows of the menu commands: each asks its inputs through the window services
// and returns the file work to run, or nothing when it ended in its dialogs.
[[nodiscard]] std::optional<Work> N2files1files1Click(WindowServices& services, AppState& state);
[[nodiscard]] std::optional<Work> N1File2Files1Click(WindowServices& services, AppState& state);

}  // namespace aviedit::editing
