/*
 * Carries the thread setting between its text form, its kept QSettings value and the count set in
 * the kernels. Typed and kept text both go through ReadThreadSetting, so the two are held to the
 * same range. Saving stores the text form before applying the setting, and AskThreadSetting
 * repeats its question until an answer can be read or the box is cancelled.
 */
#include "app/thread_setting.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <cctype>

#include "commands/core/number_parsing.h"
#include "formats/errors.h"
#include "kernels/threads.h"

namespace aviedit {
namespace {

constexpr const char* kSettingKey = "threads";
constexpr std::string_view kAutomatic = "automatic";

[[nodiscard]] bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

[[nodiscard]] std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

[[nodiscard]] bool IsAutomatic(std::string_view text) {
  // Only the given text is lowered, so kAutomatic itself must stay in lower case. Texts of
  // different lengths compare unequal, so "auto" does not match.
  return std::ranges::equal(text, kAutomatic, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

void Apply(int setting) {
  if (setting == kAutomaticThreads) {
    ResetThreadCount();
  } else {
    SetThreadCount(setting);
  }
}

}  // namespace

std::optional<int> ReadThreadSetting(std::string_view text) {
  const std::string_view trimmed = Trimmed(text);
  if (IsAutomatic(trimmed)) return kAutomaticThreads;
  if (trimmed.empty()) return std::nullopt;
  std::int32_t count = 0;
  try {
    count = ParseInteger(trimmed);
  } catch (const NumberError&) {
    return std::nullopt;
  }
  // A typed 0 is refused although kAutomaticThreads is 0: automatic is chosen by its word alone.
  if (count < 1 || count > kMostThreads) return std::nullopt;
  return count;
}

std::string ThreadSettingText(int setting) {
  return setting == kAutomaticThreads ? std::string(kAutomatic) : std::to_string(setting);
}

int SavedThreadSetting() {
  const QString kept = QSettings().value(kSettingKey).toString();
  // With no key kept the string is empty, which reads as nothing and so gives automatic.
  return ReadThreadSetting(kept.toStdString()).value_or(kAutomaticThreads);
}

void SaveThreadSetting(int setting) {
  QSettings().setValue(kSettingKey, QString::fromStdString(ThreadSettingText(setting)));
  Apply(setting);
}

void ApplySavedThreadSetting() { Apply(SavedThreadSetting()); }

int AskThreadSetting(WindowServices& services) {
  const int current = SavedThreadSetting();
  std::string shown = ThreadSettingText(current);
  while (true) {
    const std::optional<std::string> answer =
        services.AskText("Threads", "Threads (1-1024, or automatic):", shown);
    if (!answer) return current;
    if (const std::optional<int> setting = ReadThreadSetting(*answer)) {
      SaveThreadSetting(*setting);
      return *setting;
    }
    services.ShowMessage("Threads: give a number from 1 to 1024, or automatic; not " + *answer);
    shown = *answer;
  }
}

}  // namespace aviedit
