#include "formats/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "formats/errors.h"
#include "formats/file_lock.h"

namespace aviedit {
namespace {

// The journal's header, little-endian:
//   0 magic "AVIEDJNL"
//   8 state u32, 12 zero u32, 16 completion time i64, 24 check of bytes 8..24
//  32 video size u64, 40 device u64, 48 inode u64, 56 checksum of the saved bytes u64
//  64 range count u32, 68 description length u32, 72 description, then the ranges
//     (offset u64, size u64 each), then a check of bytes 32 to there; the saved bytes follow.
// Bytes 8..32 are all that changes after the journal is written, in one write of its own.
constexpr std::array<std::uint8_t, 8> kMagic = {'A', 'V', 'I', 'E', 'D', 'J', 'N', 'L'};
constexpr std::int64_t kStateAt = 8;
constexpr std::size_t kStateBytes = 24;
constexpr std::size_t kFixedBytes = 72;
constexpr std::size_t kMostRanges = 1 << 24;
constexpr std::size_t kMostDescription = 4096;
// The saved bytes move through a buffer of this size.
constexpr std::int64_t kPiece = 4 << 20;

// A checksum of a stream of bytes, whatever pieces they come in: four lanes of eight bytes
// each, mixed apart so that the processor works on them side by side, and folded together at
// the end with the length.
class Checksum {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (carried_ > 0 && i < bytes.size()) {
      carry_[carried_++] = bytes[i++];
      if (carried_ == kBlock) {
        Block(carry_.data());
        carried_ = 0;
      }
    }
    for (; i + kBlock <= bytes.size(); i += kBlock) Block(bytes.data() + i);
    for (; i < bytes.size(); ++i) carry_[carried_++] = bytes[i];
    total_ += bytes.size();
  }
  [[nodiscard]] std::uint64_t value() const {
    Checksum last = *this;
    std::fill(last.carry_.begin() + static_cast<std::ptrdiff_t>(carried_), last.carry_.end(), 0);
    last.Block(last.carry_.data());
    std::uint64_t hash = last.total_;
    for (const std::uint64_t lane : last.lanes_) hash = Mix(hash, lane);
    return hash;
  }

 private:
  static constexpr std::size_t kBlock = 32;

  [[nodiscard]] static std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
  }
  // Little-endian words, whatever the machine.
  [[nodiscard]] static std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  void Block(const std::uint8_t* p) {
    for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
      lanes_[lane] = Mix(lanes_[lane], Word(p + 8 * lane));
    }
  }

  std::array<std::uint64_t, 4> lanes_ = {0xCBF29CE484222325ULL, 0x84222325CBF29CE4ULL,
                                         0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL};
  std::array<std::uint8_t, kBlock> carry_{};
  std::size_t carried_ = 0;
  std::uint64_t total_ = 0;
};

[[nodiscard]] std::uint64_t ChecksumOf(std::span<const std::uint8_t> bytes) {
  Checksum sum;
  sum.Add(bytes);
  return sum.value();
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}

[[nodiscard]] std::uint64_t Get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int b = bytes - 1; b >= 0; --b) value = (value << 8) | in[at + static_cast<std::size_t>(b)];
  return value;
}

// Bytes 8..32 of the header: the state, the completion time and their check.
[[nodiscard]] std::vector<std::uint8_t> StateBytes(JournalState state, std::int64_t modified_ns) {
  std::vector<std::uint8_t> out;
  Put(out, static_cast<std::uint32_t>(state), 4);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint64_t>(modified_ns), 8);
  Put(out, ChecksumOf(out), 8);
  return out;
}

// The fixed-after-writing part of the header, from byte 32 on, with its check.
[[nodiscard]] std::vector<std::uint8_t> BodyBytes(const FileIdentity& identity,
                                                  std::uint64_t saved_checksum,
                                                  std::span<const ByteRange> ranges,
                                                  const std::string& description) {
  std::vector<std::uint8_t> out;
  Put(out, identity.size, 8);
  Put(out, identity.device, 8);
  Put(out, identity.inode, 8);
  Put(out, saved_checksum, 8);
  Put(out, ranges.size(), 4);
  Put(out, description.size(), 4);
  out.insert(out.end(), description.begin(), description.end());
  for (const ByteRange& r : ranges) {
    Put(out, static_cast<std::uint64_t>(r.offset), 8);
    Put(out, static_cast<std::uint64_t>(r.size), 8);
  }
  Put(out, ChecksumOf(out), 8);
  return out;
}

void SyncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  BinaryFile(fd, folder).Sync();
}

void RemoveJournal(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw Error(FileErrorText(errno, path));
  SyncFolderOf(path);
}

// Runs `step(range, offset in range, piece)` over the saved bytes in pieces of kPiece.
template <typename Step>
void ForEachPiece(std::span<const ByteRange> ranges, std::vector<std::uint8_t>& buffer, Step step) {
  for (const ByteRange& r : ranges) {
    for (std::int64_t done = 0; done < r.size; done += kPiece) {
      const auto size = static_cast<std::size_t>(std::min(kPiece, r.size - done));
      if (buffer.size() < size) buffer.resize(size);
      step(r, done, std::span(buffer).first(size));
    }
  }
}

// Writes the journal's saved bytes back over the video.
void WriteBack(const BinaryFile& journal, std::int64_t data_start,
               std::span<const ByteRange> ranges, BinaryFile& video) {
  std::vector<std::uint8_t> buffer;
  std::int64_t at = data_start;
  ForEachPiece(ranges, buffer,
               [&](const ByteRange& r, std::int64_t done, std::span<std::uint8_t> piece) {
                 journal.ReadAt(at, piece);
                 at += static_cast<std::int64_t>(piece.size());
                 video.Seek(r.offset + done);
                 video.Write(piece);
               });
  video.Sync();
}

// Whether the saved bytes are those the journal's checksum was made of.
[[nodiscard]] bool SavedBytesIntact(const BinaryFile& journal, const JournalRecord& record) {
  std::vector<std::uint8_t> buffer;
  Checksum sum;
  std::int64_t at = record.data_start;
  try {
    ForEachPiece(record.ranges, buffer,
                 [&](const ByteRange&, std::int64_t, std::span<std::uint8_t> piece) {
                   journal.ReadAt(at, piece);
                   at += static_cast<std::int64_t>(piece.size());
                   sum.Add(piece);
                 });
  } catch (const Error&) {
    return false;  // cut short
  }
  return sum.value() == record.saved_checksum;
}

[[nodiscard]] JournalRecord ParseHeader(const BinaryFile& journal) {
  JournalRecord record;
  const std::int64_t size = journal.Size();
  if (size < static_cast<std::int64_t>(kFixedBytes)) return record;
  std::vector<std::uint8_t> fixed(kFixedBytes);
  journal.ReadAt(0, fixed);
  if (!std::equal(kMagic.begin(), kMagic.end(), fixed.begin())) return record;
  const std::uint64_t count = Get(fixed, 64, 4);
  const std::uint64_t description_size = Get(fixed, 68, 4);
  if (count > kMostRanges || description_size > kMostDescription) return record;
  const std::size_t body_size = 40 + description_size + 16 * count + 8;
  if (static_cast<std::int64_t>(32 + body_size) > size) return record;
  std::vector<std::uint8_t> body(body_size);
  journal.ReadAt(32, body);
  if (ChecksumOf(std::span(body).first(body_size - 8)) != Get(body, body_size - 8, 8)) {
    return record;
  }
  const auto state_bytes =
      std::span(fixed).subspan(static_cast<std::size_t>(kStateAt), kStateBytes);
  const auto state = static_cast<std::uint32_t>(Get(state_bytes, 0, 4));
  // A state that does not pass its check was being written when the writing stopped; the
  // saved bytes are whole by then, and putting them back gives the state before the change.
  const bool state_sound =
      ChecksumOf(state_bytes.first(16)) == Get(state_bytes, 16, 8) && state >= 1 && state <= 3;
  record.state = state_sound ? static_cast<JournalState>(state) : JournalState::kChanging;
  record.identity.modified_ns = state_sound ? static_cast<std::int64_t>(Get(state_bytes, 8, 8)) : 0;
  record.identity.size = Get(body, 0, 8);
  record.identity.device = Get(body, 8, 8);
  record.identity.inode = Get(body, 16, 8);
  record.saved_checksum = Get(body, 24, 8);
  record.description.assign(body.begin() + 40,
                            body.begin() + 40 + static_cast<std::ptrdiff_t>(description_size));
  std::int64_t saved = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 40 + description_size + 16 * i;
    const ByteRange r{static_cast<std::int64_t>(Get(body, at, 8)),
                      static_cast<std::int64_t>(Get(body, at + 8, 8))};
    if (r.offset < 0 || r.size < 0) return record;
    saved += r.size;
    record.ranges.push_back(r);
  }
  record.data_start = 32 + static_cast<std::int64_t>(body_size);
  record.intact = size >= record.data_start + saved;
  return record;
}

[[nodiscard]] bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.size == b.size && a.device == b.device && a.inode == b.inode;
}

[[nodiscard]] std::string MismatchText(const std::string& journal, const std::string& video) {
  return "The journal beside the video belongs to another file or to an older state of it, "
         "so it was not applied; remove " +
         journal + " to use the video: " + video;
}

void MarkState(BinaryFile& journal, JournalState state, std::int64_t modified_ns) {
  journal.Seek(kStateAt);
  journal.Write(StateBytes(state, modified_ns));
  journal.Sync();
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw Error(FileErrorText(errno, path));
  return {static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::string JournalPath(const std::string& video) {
  const std::filesystem::path path(video);
  return (path.parent_path() / ("." + path.filename().string() + ".aviedit-journal")).string();
}

RollbackJournal::RollbackJournal(std::string path, BinaryFile journal,
                                 std::vector<ByteRange> ranges, std::int64_t data_start)
    : path_(std::move(path)),
      journal_(std::move(journal)),
      ranges_(std::move(ranges)),
      data_start_(data_start) {}

RollbackJournal RollbackJournal::Begin(const BinaryFile& video, std::vector<ByteRange> ranges,
                                       const std::string& description) {
  const std::string path = JournalPath(video.name());
  const FileIdentity identity = IdentityOf(video.name());
  const std::string text = description.substr(0, kMostDescription);
  BinaryFile journal(path, BinaryFile::Mode::kCreate);
  // A journal that could not be written whole (a full disk) goes: the video is untouched.
  struct RemoveUnlessDone {
    const std::string& path;
    bool done = false;
    ~RemoveUnlessDone() {
      if (!done) ::unlink(path.c_str());
    }
  } partial{path};
  const std::int64_t data_start =
      32 + static_cast<std::int64_t>(BodyBytes(identity, 0, ranges, text).size());
  // The saved bytes first, then the header that vouches for them.
  std::vector<std::uint8_t> buffer;
  Checksum sum;
  journal.Seek(data_start);
  ForEachPiece(ranges, buffer,
               [&](const ByteRange& r, std::int64_t done, std::span<std::uint8_t> piece) {
                 video.ReadAt(r.offset + done, piece);
                 sum.Add(piece);
                 const std::int64_t at = journal.Position();
                 journal.Write(piece);
                 // The disk starts on each piece at once: the sync below has less to wait for.
                 journal.StartWriteback(at, journal.Position());
               });
  std::vector<std::uint8_t> header(kMagic.begin(), kMagic.end());
  const std::vector<std::uint8_t> state = StateBytes(JournalState::kChanging, 0);
  header.insert(header.end(), state.begin(), state.end());
  const std::vector<std::uint8_t> body = BodyBytes(identity, sum.value(), ranges, text);
  header.insert(header.end(), body.begin(), body.end());
  journal.Seek(0);
  journal.Write(header);
  journal.Sync();
  SyncFolderOf(path);
  partial.done = true;
  return RollbackJournal(path, std::move(journal), std::move(ranges), data_start);
}

void RollbackJournal::Complete(BinaryFile& video) {
  video.Sync();
  MarkState(journal_, JournalState::kComplete, IdentityOf(video.name()).modified_ns);
  journal_.Close();
}

void RollbackJournal::RollBack(BinaryFile& video) {
  // The journal was written write-only; its bytes are read back through a reading open.
  journal_.Close();
  const BinaryFile saved(path_, BinaryFile::Mode::kRead);
  WriteBack(saved, data_start_, ranges_, video);
  RemoveJournal(path_);
}

std::optional<JournalRecord> ReadJournal(const std::string& video) {
  const std::string path = JournalPath(video);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  const BinaryFile journal(path, BinaryFile::Mode::kRead);
  return ParseHeader(journal);
}

std::optional<std::string> RecoverInterruptedChange(const std::string& video) {
  const std::string path = JournalPath(video);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // A journal that is still being written belongs to a change that runs: its writer holds
  // the video's exclusive lock, so this one is refused then.
  const FileLock lock(video, FileLock::Kind::kExclusive);
  BinaryFile journal(path, BinaryFile::Mode::kRead);
  const JournalRecord record = ParseHeader(journal);
  if (record.intact && record.state == JournalState::kComplete) return std::nullopt;
  // The video is changed only once the whole journal is on the disk: a journal cut short,
  // or whose saved bytes fail their checksum, was left before the change began.
  if (!record.intact || !SavedBytesIntact(journal, record)) {
    journal.Close();
    RemoveJournal(path);
    return "A change of the video was stopped before it began; the video is as it was: " + video;
  }
  if (!SameFile(record.identity, IdentityOf(video))) throw Error(MismatchText(path, video));
  BinaryFile target(video, BinaryFile::Mode::kReadWrite);
  WriteBack(journal, record.data_start, record.ranges, target);
  journal.Close();
  RemoveJournal(path);
  if (record.state == JournalState::kUndoing) {
    return "Taking back " + record.description + " was cut short; it has been finished: " + video;
  }
  return record.description +
         " was cut short; the video has been put back as it was before it: " + video;
}

namespace {

// A complete journal at `path`, checked against the video as it is now.
[[nodiscard]] JournalRecord MatchingRecord(const BinaryFile& journal, const std::string& video) {
  const JournalRecord record = ParseHeader(journal);
  if (!record.intact || record.state != JournalState::kComplete) {
    throw Error("The video has no complete change to take back: " + video);
  }
  const FileIdentity now = IdentityOf(video);
  if (!SameFile(record.identity, now) || record.identity.modified_ns != now.modified_ns ||
      !SavedBytesIntact(journal, record)) {
    throw Error(MismatchText(journal.name(), video));
  }
  return record;
}

}  // namespace

std::string UndoLastChange(const std::string& video) {
  const FileLock lock(video, FileLock::Kind::kExclusive);
  const std::string path = JournalPath(video);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw Error("The video has no change to take back: " + video);
  }
  BinaryFile journal(path, BinaryFile::Mode::kReadWrite);
  const JournalRecord record = MatchingRecord(journal, video);
  MarkState(journal, JournalState::kUndoing, record.identity.modified_ns);
  BinaryFile target(video, BinaryFile::Mode::kReadWrite);
  WriteBack(journal, record.data_start, record.ranges, target);
  journal.Close();
  RemoveJournal(path);
  return record.description;
}

std::string ApplyRecord(const std::string& video, const std::string& record_path) {
  const FileLock lock(video, FileLock::Kind::kExclusive);
  const BinaryFile saved(record_path, BinaryFile::Mode::kRead);
  const JournalRecord record = MatchingRecord(saved, video);
  BinaryFile target(video, BinaryFile::Mode::kReadWrite);
  RollbackJournal journal = RollbackJournal::Begin(target, record.ranges, record.description);
  try {
    WriteBack(saved, record.data_start, record.ranges, target);
  } catch (...) {
    journal.RollBack(target);
    throw;
  }
  journal.Complete(target);
  return record.description;
}

void RestampRecord(const std::string& record, const std::string& video) {
  BinaryFile journal(record, BinaryFile::Mode::kReadWrite);
  const JournalRecord header = ParseHeader(journal);
  if (!header.intact || header.state != JournalState::kComplete) return;
  MarkState(journal, JournalState::kComplete, IdentityOf(video).modified_ns);
}

std::int64_t JournalLimit(const std::string& video) {
  // AVIEDIT_JOURNAL_LIMIT, a number of bytes, sets a smaller limit of one's own.
  std::int64_t most = std::int64_t{4} << 30;
  if (const char* asked = std::getenv("AVIEDIT_JOURNAL_LIMIT")) {
    char* end = nullptr;
    const long long value = std::strtoll(asked, &end, 10);
    if (end != asked && *end == '\0' && value >= 0) most = std::min<std::int64_t>(most, value);
  }
  const std::int64_t kMost = most;
  std::string folder = std::filesystem::path(video).parent_path().string();
  if (folder.empty()) folder = ".";
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return kMost;
  const auto free_bytes = static_cast<std::int64_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize, std::uint64_t{1} << 62));
  return std::min(kMost, free_bytes / 4);
}

void DropUndoRecord(const std::string& video) {
  const std::optional<JournalRecord> record = ReadJournal(video);
  if (record && record->intact && record->state == JournalState::kComplete) {
    RemoveJournal(JournalPath(video));
  }
}

}  // namespace aviedit
