#include "app/undo_history.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "formats/errors.h"
#include "formats/rollback_journal.h"

namespace aviedit {
namespace {

// Moves a complete journal to `to`, on the same folder, so that nothing is copied.
void MoveJournal(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw Error(FileErrorText(errno, from));
}

// The start of the names of the undo levels of `video` ("." NAME ".aviedit-undo-").
std::string LevelPrefix(const std::string& video) {
  return "." + std::filesystem::path(video).filename().string() + ".aviedit-undo-";
}

// Removes the levels of `video` that a window which is gone left behind (a crash): their
// names hold the process id of the window that made them.
void RemoveLevelsOfEndedWindows(const std::string& video) {
  const std::string prefix = LevelPrefix(video);
  std::filesystem::path folder = std::filesystem::path(video).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace

UndoHistory::~UndoHistory() {
  try {
    Reset("");
  } catch (...) {
  }
}

void UndoHistory::Remove(std::vector<Level>& levels) {
  for (const Level& level : levels) {
    std::error_code ignored;
    std::filesystem::remove(level.path, ignored);
  }
  levels.clear();
}

void UndoHistory::Reset(const std::string& video) {
  Remove(undo_);
  Remove(redo_);
  video_ = video;
  if (!video_.empty()) RemoveLevelsOfEndedWindows(video_);
}

std::string UndoHistory::NewLevelPath() {
  const std::filesystem::path path(video_);
  return (path.parent_path() /
          ("." + path.filename().string() + ".aviedit-undo-" +
           std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(next_level_++)))
      .string();
}

void UndoHistory::TakeCompletedChange() {
  if (video_.empty()) return;
  const std::optional<JournalRecord> record = ReadJournal(video_);
  if (!record || !record->intact || record->state != JournalState::kComplete) return;
  const FileIdentity now = IdentityOf(video_);
  if (record->identity.inode != now.inode || record->identity.modified_ns != now.modified_ns) {
    return;
  }
  const std::string path = NewLevelPath();
  MoveJournal(JournalPath(video_), path);
  undo_.push_back({path, record->description});
  Remove(redo_);
}

std::optional<std::string> UndoHistory::UndoText() const {
  if (undo_.empty()) return std::nullopt;
  return "Undo " + undo_.back().description;
}

std::optional<std::string> UndoHistory::RedoText() const {
  if (redo_.empty()) return std::nullopt;
  return "Redo " + redo_.back().description;
}

void UndoHistory::Step(std::vector<Level>& from, std::vector<Level>& to) {
  if (from.empty()) return;
  const Level level = from.back();
  const std::string description = ApplyRecord(video_, level.path);
  from.pop_back();
  std::error_code ignored;
  std::filesystem::remove(level.path, ignored);
  // What the step overwrote, now in the video's journal, is the level that takes it back.
  const std::string path = NewLevelPath();
  MoveJournal(JournalPath(video_), path);
  to.push_back({path, description});
  // The video holds again what the next level of `from` was made against.
  if (!from.empty()) RestampRecord(from.back().path, video_);
}

void UndoHistory::Undo() { Step(undo_, redo_); }

void UndoHistory::Redo() { Step(redo_, undo_); }

}  // namespace aviedit
