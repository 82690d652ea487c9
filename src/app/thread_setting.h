#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/core/window_services.h"

namespace aviedit {

// The window's thread setting: how many threads the commands work with, kept between
// runs. 0 stands for "automatic", the program's default count.
inline constexpr int kAutomaticThreads = 0;
inline constexpr int kMostThreads = 1024;

// The setting a text gives: "automatic" (any case, blanks around it allowed) or a whole
// number by the window's rule from 1 to kMostThreads. Nothing for any other text.
[[nodiscard]] std::optional<int> ReadThreadSetting(std::string_view text);

// The text the setting's box shows for a setting.
[[nodiscard]] std::string ThreadSettingText(int setting);

// The setting kept in the settings; automatic when none is kept or what is kept will not do.
[[nodiscard]] int SavedThreadSetting();

// Keeps the setting and applies it: the commands that start from now on work with it.
void SaveThreadSetting(int setting);

// Applies the kept setting, as the window does when it starts.
void ApplySavedThreadSetting();

// Asks for the setting in an input box holding the current one; an answer that will not do
// is shown in a message and the box asked again holding what was typed. Cancel keeps the
// setting as it was. Gives the setting now in force.
int AskThreadSetting(WindowServices& services);

}  // namespace aviedit
