#pragma once

#include <optional>
#include <string>
#include <vector>

namespace aviedit {

// The undo and redo levels of the video opened in the window, kept while it stays open.
// Each level is a complete rollback journal in a hidden file beside the video (its own,
// apart from the video's journal): an undo level holds the bytes an in-place effect
// overwrote, a redo level the bytes an undo overwrote. Undoing writes a level back as a
// change of its own, through the video's journal, so that a crash in the middle is rolled
// back at the next open like any change; what that change overwrote becomes the level of
// the other list. Opening another video or closing the window removes every level's file.
class UndoHistory {
 public:
  UndoHistory() = default;
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Removes every level and follows `video` (none when empty) from now on.
  void Reset(const std::string& video);
  // After an in-place change of the video completed: its journal becomes the newest undo
  // level, and the redo levels go. Nothing when the video has no complete journal that
  // matches it as it is now.
  void TakeCompletedChange();

  // "Undo Gray, frames 10–100", or nothing when there is nothing to undo.
  [[nodiscard]] std::optional<std::string> UndoText() const;
  // "Redo Gray, frames 10–100", or nothing.
  [[nodiscard]] std::optional<std::string> RedoText() const;
  [[nodiscard]] std::size_t undo_levels() const { return undo_.size(); }
  [[nodiscard]] std::size_t redo_levels() const { return redo_.size(); }

  // Takes back the newest undo level (file work: the window runs it as a command's work).
  // A level that no longer matches the video (changed since by something else) is refused
  // with a message and kept.
  void Undo();
  // Applies the newest redo level again.
  void Redo();

 private:
  struct Level {
    std::string path;
    std::string description;
  };

  [[nodiscard]] std::string NewLevelPath();
  void Step(std::vector<Level>& from, std::vector<Level>& to);
  static void Remove(std::vector<Level>& levels);

  std::string video_;
  std::vector<Level> undo_;
  std::vector<Level> redo_;
  int next_level_ = 0;
};

}  // namespace aviedit
