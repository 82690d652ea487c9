#include "commands/core/repair_notes.h"

#include <string>

namespace aviedit {
namespace {

// The repairs of `video`, a line each, joined by newlines; empty for an undamaged video.
std::string RepairText(const AviReader& video) {
  std::string text;
  for (const std::string& repair : video.layout().repairs) {
    text += (text.empty() ? "" : "\n") + video.path() + ": " + repair;
  }
  return text;
}

}  // namespace

void PassOnRepairs(const AviReader& video, Reporter& reporter) {
  const std::string text = RepairText(video);
  if (!text.empty()) reporter.Message(text);
}

void ShowRepairs(const AviReader& video, WindowServices& services) {
  const std::string text = RepairText(video);
  if (!text.empty()) services.ShowMessage(text);
}

}  // namespace aviedit
