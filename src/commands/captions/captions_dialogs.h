#pragma once

#include <optional>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit::captions {

// The dialog flows of the menu commands: each asks its inputs through the window services
// and returns the file work to run, or nothing when it ended in its dialogs.
[[nodiscard]] std::optional<Work> Egyfeliatfelillesztse1Click(WindowServices& services,
                                                              AppState& state);
[[nodiscard]] std::optional<Work> Subfilealillesztse1Click(WindowServices& services,
                                                           AppState& state);

}  // namespace aviedit::captions
