#pragma once

#include <optional>

#include "commands/core/flow.h"

namespace aviedit::viewing {

// "Filenyit": the open dialog, then OpenVideo. A cancelled dialog changes nothing.
[[nodiscard]] std::optional<Work> Button1Click(WindowServices& services, AppState& state);
// "Jump to frame": draws the frame whose number Edit4 holds.
[[nodiscard]] std::optional<Work> Button2Click(WindowServices& services, AppState& state);
// "Output filename": the save dialog's name becomes Edit5 and the output name.
[[nodiscard]] std::optional<Work> Button3Click(WindowServices& services, AppState& state);
// "Teszt": the video from the open dialog, the key from the colour dialog, the fixed
// picture "352288.bmp" and result "out.bmp" in the current folder. Unfit inputs are
// refused before the colour is asked for.
[[nodiscard]] std::optional<Work> Teszt1Click(WindowServices& services, AppState& state);
// The window's first activation: no video yet, the output name from Edit5.
void FormActivate(WindowServices& services, AppState& state);

}  // namespace aviedit::viewing
