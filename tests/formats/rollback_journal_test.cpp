// The rollback journal over plain bytes: what a crash leaves is brought back at the next
// open, a journal cut short is never applied, a journal of another file or of an older
// state is refused, and the locks keep a change and its readers apart.
#include "formats/rollback_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "formats/file_lock.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadAll;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;
using testing::WriteAll;

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

const std::vector<ByteRange> kRanges = {{10, 100}, {300, 1}, {400, 5000}};

// Saves kRanges of `path` in its journal and overwrites part of them, as a change that a
// kill stopped; `complete` marks the change as written whole.
void ChangePartWay(const std::string& path, bool complete = false) {
  BinaryFile file(path, BinaryFile::Mode::kReadWrite);
  RollbackJournal journal = RollbackJournal::Begin(file, kRanges, "Gray, frames 1\u20133");
  file.Seek(20);
  file.Write(std::vector<std::uint8_t>(200, 0xEE));  // into the first range and past it
  file.Seek(300);
  file.Write(std::vector<std::uint8_t>(1, 0xEE));
  if (complete) journal.Complete(file);
}

// Only the bytes that the ranges hold are written back: the rest keeps the 0xEE above.
std::vector<std::uint8_t> RolledBack(const std::vector<std::uint8_t>& original) {
  std::vector<std::uint8_t> expected = original;
  for (std::size_t i = 110; i < 220; ++i) expected[i] = 0xEE;
  return expected;
}

TEST(RollbackJournal, AChangeCutShortIsRolledBackAtTheNextOpen) {
  TempDir dir;
  const std::vector<std::uint8_t> original = Counting(8000);
  WriteAll(dir / "v.avi", original);
  ChangePartWay(dir / "v.avi");
  const std::optional<JournalRecord> record = ReadJournal(dir / "v.avi");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->intact);
  EXPECT_EQ(record->state, JournalState::kChanging);
  EXPECT_EQ(RecoverInterruptedChange(dir / "v.avi"),
            "Gray, frames 1\u20133 was cut short; the video has been put back as it was before "
            "it: " +
                (dir / "v.avi"));
  EXPECT_EQ(ReadAll(dir / "v.avi"), RolledBack(original));
  EXPECT_FALSE(fs::exists(JournalPath(dir / "v.avi")));
  EXPECT_EQ(RecoverInterruptedChange(dir / "v.avi"), std::nullopt);
}

TEST(RollbackJournal, ACompleteJournalIsTheUndoRecordNotACrash) {
  TempDir dir;
  const std::vector<std::uint8_t> original = Counting(8000);
  WriteAll(dir / "v.avi", original);
  ChangePartWay(dir / "v.avi", true);
  const std::vector<std::uint8_t> changed = ReadAll(dir / "v.avi");
  EXPECT_EQ(RecoverInterruptedChange(dir / "v.avi"), std::nullopt);
  EXPECT_EQ(ReadAll(dir / "v.avi"), changed);
  EXPECT_EQ(UndoLastChange(dir / "v.avi"), "Gray, frames 1\u20133");
  EXPECT_EQ(ReadAll(dir / "v.avi"), RolledBack(original));
}

// A journal whose writing was cut short (at any length), or whose saved bytes were changed:
// the change had not begun, so the journal goes and the video stays as it is.
TEST(RollbackJournal, AJournalCutShortIsRemovedAndNeverApplied) {
  TempDir dir;
  WriteAll(dir / "v.avi", Counting(8000));
  ChangePartWay(dir / "v.avi");
  const std::vector<std::uint8_t> journal = ReadAll(JournalPath(dir / "v.avi"));
  std::vector<std::uint8_t> flipped = journal;
  flipped.back() ^= 1;
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      std::vector<std::uint8_t>(journal.begin(), journal.begin() + 40),
      std::vector<std::uint8_t>(journal.begin(), journal.begin() + 150),
      std::vector<std::uint8_t>(journal.begin(), journal.end() - 1),
      flipped};
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::uint8_t> video = ReadAll(dir / "v.avi");
    WriteAll(JournalPath(dir / "v.avi"), damaged[i]);
    EXPECT_THAT(RecoverInterruptedChange(dir / "v.avi").value_or(""),
                StartsWith("A change of the video was stopped before it began"));
    EXPECT_EQ(ReadAll(dir / "v.avi"), video);
    EXPECT_FALSE(fs::exists(JournalPath(dir / "v.avi")));
  }
}

TEST(RollbackJournal, AJournalOfAnotherFileOrAnOlderStateIsRefused) {
  TempDir dir;
  WriteAll(dir / "v.avi", Counting(8000));
  ChangePartWay(dir / "v.avi");
  // Another file of the same size with the same name: the journal is moved over with it.
  WriteAll(dir / "other.avi", Counting(8000));
  fs::rename(JournalPath(dir / "v.avi"), JournalPath(dir / "other.avi"));
  fs::rename(dir / "other.avi", dir / "w.avi");
  fs::rename(JournalPath(dir / "other.avi"), JournalPath(dir / "w.avi"));
  const std::vector<std::uint8_t> w = ReadAll(dir / "w.avi");
  EXPECT_THAT([&] { static_cast<void>(RecoverInterruptedChange(dir / "w.avi")); },
              ThrowsMessage<Error>(HasSubstr("belongs to another file or to an older state")));
  EXPECT_THAT([&] { AviReader video(dir / "w.avi"); }, ThrowsMessage<Error>(HasSubstr("remove")));
  EXPECT_EQ(ReadAll(dir / "w.avi"), w);
  EXPECT_TRUE(fs::exists(JournalPath(dir / "w.avi")));

  // An undo record of a video changed since the change it saved.
  WriteAll(dir / "u.avi", Counting(8000));
  ChangePartWay(dir / "u.avi", true);
  {
    BinaryFile file(dir / "u.avi", BinaryFile::Mode::kReadWrite);
    file.Seek(5000);
    file.Write(std::vector<std::uint8_t>(3, 1));
  }
  const std::vector<std::uint8_t> u = ReadAll(dir / "u.avi");
  EXPECT_THAT([&] { static_cast<void>(UndoLastChange(dir / "u.avi")); },
              ThrowsMessage<Error>(HasSubstr("was not applied")));
  EXPECT_EQ(ReadAll(dir / "u.avi"), u);
}

// The state is the one part of a journal written again after it is complete; a state that
// fails its check was being written when the writing stopped, and the saved bytes go back.
TEST(RollbackJournal, AStateCutShortCountsAsAChangeCutShort) {
  TempDir dir;
  const std::vector<std::uint8_t> original = Counting(8000);
  WriteAll(dir / "v.avi", original);
  ChangePartWay(dir / "v.avi");
  // The mark of completion, its check not yet written.
  std::vector<std::uint8_t> journal = ReadAll(JournalPath(dir / "v.avi"));
  journal[8] = static_cast<std::uint8_t>(JournalState::kComplete);
  WriteAll(JournalPath(dir / "v.avi"), journal);
  EXPECT_EQ(RecoverInterruptedChange(dir / "v.avi"),
            "Gray, frames 1\u20133 was cut short; the video has been put back as it was before "
            "it: " +
                (dir / "v.avi"));
  EXPECT_EQ(ReadAll(dir / "v.avi"), RolledBack(original));
}

TEST(FileLocks, AChangeShutsOutReadersAndOtherChangesButReadersShareAVideo) {
  TempDir dir;
  WriteAll(dir / "v.avi", Counting(100));
  {
    const FileLock change(dir / "v.avi", FileLock::Kind::kExclusive);
    EXPECT_THAT([&] { FileLock reader(dir / "v.avi", FileLock::Kind::kShared); },
                ThrowsMessage<Error>(
                    "The video is being changed by another aviedit; try again once it is done: " +
                    (dir / "v.avi")));
    EXPECT_THAT([&] { FileLock other(dir / "v.avi", FileLock::Kind::kExclusive); },
                ThrowsMessage<Error>(StartsWith("The video is being changed by another aviedit")));
  }
  {
    const FileLock first(dir / "v.avi", FileLock::Kind::kShared);
    const FileLock second(dir / "v.avi", FileLock::Kind::kShared);
    EXPECT_TRUE(second.held());
    EXPECT_THAT([&] { FileLock change(dir / "v.avi", FileLock::Kind::kExclusive); },
                ThrowsMessage<Error>(StartsWith("The video is being read by another aviedit")));
  }
  const FileLock after(dir / "v.avi", FileLock::Kind::kExclusive);
  EXPECT_TRUE(after.held());
  EXPECT_FALSE(FileLock(dir / "missing.avi", FileLock::Kind::kShared).held());
}

}  // namespace
}  // namespace aviedit
