#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/binary_file.h"

namespace aviedit {

// Bytes of a file: `size` bytes from `offset` on.
struct ByteRange {
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

// What tells one file from another and from itself at another time: its size, its device
// and inode, and the time of its last change (nanoseconds).
struct FileIdentity {
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_ns = 0;
};
[[nodiscard]] FileIdentity IdentityOf(const std::string& path);

// The journal of the video at `video`: a hidden file beside it (".NAME.aviedit-journal").
[[nodiscard]] std::string JournalPath(const std::string& video);

// Where a journal stands.
enum class JournalState : std::uint32_t {
  kChanging = 1,  // the change is being written: the video may hold part of it
  kComplete = 2,  // the change was written whole: the journal is its undo record
  kUndoing = 3,   // the saved bytes are being written back
};

// A rollback journal for one in-place change of a video. Begin() saves the bytes the change
// will overwrite, with the video's identity and a checksum of those bytes, and puts them on
// the disk (the journal and its folder synced) before it returns: only then may the change
// touch the video. At every moment after that, the video plus its journal can be brought
// back to the state before the change (RollBack, or RecoverInterruptedChange after a crash).
// Complete() syncs the video and marks the journal complete, which makes it the change's
// undo record.
class RollbackJournal {
 public:
  // Saves `ranges` of `video` with `description` (what the change is, for the user).
  [[nodiscard]] static RollbackJournal Begin(const BinaryFile& video, std::vector<ByteRange> ranges,
                                             const std::string& description);

  // Syncs the video, then marks the journal complete.
  void Complete(BinaryFile& video);
  // Writes the saved bytes back over the video, syncs it and removes the journal.
  void RollBack(BinaryFile& video);

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  RollbackJournal(std::string path, BinaryFile journal, std::vector<ByteRange> ranges,
                  std::int64_t data_start);

  std::string path_;
  BinaryFile journal_;
  std::vector<ByteRange> ranges_;
  std::int64_t data_start_ = 0;
};

// A journal's header, as read back.
struct JournalRecord {
  JournalState state = JournalState::kChanging;
  // False when the header's own checks fail: a journal whose writing was cut short.
  bool intact = false;
  std::string description;
  FileIdentity identity;  // the video's; its time is the one at completion
  std::vector<ByteRange> ranges;
  std::uint64_t saved_checksum = 0;
  std::int64_t data_start = 0;
};

// The journal of `video`, or nothing when it has none.
[[nodiscard]] std::optional<JournalRecord> ReadJournal(const std::string& video);

// Brings a video back from a change that a crash or a kill cut short: an unfinished change
// is rolled back, an unfinished undo finished. Does nothing when the video has no journal,
// or only a complete one (an undo record). Gives what it did, for the user. Refuses, naming
// the file, a journal that belongs to another file or to an older state of this one (it is
// never applied), and a journal whose change is still being written by another aviedit.
[[nodiscard]] std::optional<std::string> RecoverInterruptedChange(const std::string& video);

// Takes back the last complete change of `video` from its journal, which is then removed;
// gives the change's description. Refuses when there is none, or when the journal does not
// match the video (another file, or changed since).
[[nodiscard]] std::string UndoLastChange(const std::string& video);

// Removes the video's undo record (a complete journal), if it has one.
void DropUndoRecord(const std::string& video);

// Writes the saved bytes of the complete journal `record` (kept elsewhere than the video's
// own journal, as the window keeps its undo levels) over `video`, as a change of its own:
// the bytes it overwrites go into the video's journal first, which ends complete and is the
// record that takes this change back in turn. Refuses, naming the file, a record that does
// not match the video (another file, or changed since). Gives the record's description.
[[nodiscard]] std::string ApplyRecord(const std::string& video, const std::string& record);

// Marks the complete journal `record` as matching the video as it is now: the video holds
// again what it held when the record was made, with a newer time.
void RestampRecord(const std::string& record, const std::string& video);

// The most bytes a journal beside `video` should take: 4 GiB, or a quarter of the space
// free where it stands when that is less, or AVIEDIT_JOURNAL_LIMIT (bytes) when that is.
[[nodiscard]] std::int64_t JournalLimit(const std::string& video);

}  // namespace aviedit
