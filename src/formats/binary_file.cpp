#include "formats/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <climits>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "formats/errors.h"

namespace aviedit {

std::string FileErrorText(int error_number, const std::string& name) {
  std::string text;
  switch (error_number) {
    case kReadBeyondEnd:
      text = "Read beyond end of file";
      break;
    case ENOENT:
    case ENOTDIR:
      text = "File not found";
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      text = "File access denied";
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      text = "Disk full";
      break;
    case EMFILE:
    case ENFILE:
      text = "Too many open files";
      break;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      text = "Invalid filename";
      break;
    default:
      text = "I/O error " + std::to_string(error_number);
  }
  return text + ": " + name;
}

namespace {

int OpenFlags(BinaryFile::Mode mode) {
  switch (mode) {
    case BinaryFile::Mode::kRead:
      return O_RDONLY;
    case BinaryFile::Mode::kReadWrite:
      return O_RDWR;
    case BinaryFile::Mode::kCreate:
      return O_WRONLY | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

// What TransferWhole returns when a call moved no bytes: the end of the file for a read,
// a full disk for a write.
constexpr int kNothingMoved = -1;

// Runs pread or pwrite (`call(done, position)`) until `size` bytes are moved, resuming after
// short transfers. Returns 0, the failure's error number, or kNothingMoved.
template <typename Call>
int TransferWhole(std::int64_t position, std::size_t size, Call call) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = call(done, static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kNothingMoved;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

BinaryFile::BinaryFile(const std::string& path, Mode mode) : name_(path) {
  if (path.empty()) Fail(EINVAL);
  fd_ = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(errno);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    Fail(EISDIR);
  }
}

BinaryFile::BinaryFile(int fd, std::string display_name)
    : fd_(fd), name_(std::move(display_name)) {}

BinaryFile::~BinaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      position_(other.position_) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    position_ = other.position_;
  }
  return *this;
}

void BinaryFile::Fail(int error_number) const { throw Error(FileErrorText(error_number, name_)); }

void BinaryFile::Read(std::span<std::uint8_t> out) {
  ReadAt(position_, out);
  position_ += static_cast<std::int64_t>(out.size());
}

void BinaryFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  const int fd = fd_;
  const int error = TransferWhole(position, out.size(), [&](std::size_t done, off_t at) {
    return ::pread(fd, out.data() + done, out.size() - done, at);
  });
  if (error != 0) Fail(error == kNothingMoved ? kReadBeyondEnd : error);
}

void BinaryFile::Write(std::span<const std::uint8_t> data) {
  WriteAt(position_, data);
  position_ += static_cast<std::int64_t>(data.size());
}

void BinaryFile::WriteAt(std::int64_t position, std::span<const std::uint8_t> data) {
  const int fd = fd_;
  const int error = TransferWhole(position, data.size(), [&](std::size_t done, off_t at) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, at);
    // An output that is no regular file (a pipe, a terminal) is written in one pass, so
    // every write lands where the last one ended.
    if (n < 0 && errno == ESPIPE) return ::write(fd, data.data() + done, data.size() - done);
    return n;
  });
  if (error != 0) Fail(error == kNothingMoved ? ENOSPC : error);
}

namespace {

// Where a scattered transfer stands: the next part and how far into it.
struct PartCursor {
  std::size_t next = 0;
  std::size_t offset_in_part = 0;
};

// The iovecs for the parts from the cursor on, at most IOV_MAX of them, empty parts left out.
template <typename Part>
void FillVector(std::span<const Part> parts, const PartCursor& at, std::vector<iovec>& vec) {
  vec.clear();
  for (std::size_t i = at.next; i < parts.size() && vec.size() < IOV_MAX; ++i) {
    const std::size_t skip = (i == at.next) ? at.offset_in_part : 0;
    if (parts[i].size() == skip) continue;
    vec.push_back({const_cast<void*>(static_cast<const void*>(parts[i].data() + skip)),
                   parts[i].size() - skip});
  }
}

// Moves the cursor on by `count` transferred bytes, past any parts then used up.
template <typename Part>
void Advance(std::span<const Part> parts, std::size_t count, PartCursor& at) {
  while (count > 0 && at.next < parts.size()) {
    const std::size_t available = parts[at.next].size() - at.offset_in_part;
    if (count >= available) {
      count -= available;
      ++at.next;
      at.offset_in_part = 0;
    } else {
      at.offset_in_part += count;
      count = 0;
    }
  }
  while (at.next < parts.size() && parts[at.next].size() == at.offset_in_part) {
    ++at.next;
    at.offset_in_part = 0;
  }
}

// Runs preadv or pwritev over the parts, batching at IOV_MAX and resuming after short
// transfers. Returns false when a read met the end of the file.
template <typename Part, typename Call>
bool TransferScattered(std::int64_t position, std::span<const Part> parts, Call call, int& error) {
  std::vector<iovec> vec;
  vec.reserve(std::min<std::size_t>(parts.size(), IOV_MAX));
  PartCursor at;
  while (at.next < parts.size()) {
    FillVector(parts, at, vec);
    if (vec.empty()) break;
    const ssize_t n = call(vec.data(), static_cast<int>(vec.size()), static_cast<off_t>(position));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) return false;
    position += n;
    Advance(parts, static_cast<std::size_t>(n), at);
  }
  return true;
}

}  // namespace

void BinaryFile::ReadScattered(std::int64_t position,
                               std::span<const std::span<std::uint8_t>> parts) const {
  int error = 0;
  const int fd = fd_;
  if (!TransferScattered(
          position, parts, [fd](const iovec* v, int n, off_t at) { return ::preadv(fd, v, n, at); },
          error)) {
    Fail(error != 0 ? error : kReadBeyondEnd);
  }
}

void BinaryFile::WriteGathered(std::int64_t position,
                               std::span<const std::span<const std::uint8_t>> parts) {
  int error = 0;
  const int fd = fd_;
  if (!TransferScattered(
          position, parts,
          [fd](const iovec* v, int n, off_t at) {
            const ssize_t moved = ::pwritev(fd, v, n, at);
            return moved < 0 && errno == ESPIPE ? ::writev(fd, v, n) : moved;
          },
          error)) {
    Fail(error != 0 ? error : ENOSPC);
  }
}

void BinaryFile::Seek(std::int64_t position) {
  if (position < 0) Fail(EINVAL);
  position_ = position;
}

std::int64_t BinaryFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail(errno);
  return static_cast<std::int64_t>(info.st_size);
}

void BinaryFile::CopyFrom(const BinaryFile& source, std::int64_t from, std::int64_t count) {
  auto in = static_cast<off_t>(from);
  auto out = static_cast<off_t>(position_);
  std::int64_t left = count;
  while (left > 0) {
    const ssize_t n =
        ::copy_file_range(source.fd_, &in, fd_, &out, static_cast<std::size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) source.Fail(kReadBeyondEnd);
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      Fail(errno);
    }
    // A file system that cannot copy between these files: through a buffer, a piece at a
    // time.
    std::vector<std::uint8_t> piece(
        static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 20)));
    while (left > 0) {
      const auto part = std::span(piece).first(static_cast<std::size_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size()))));
      source.ReadAt(in, part);
      WriteAt(out, part);
      in += static_cast<off_t>(part.size());
      out += static_cast<off_t>(part.size());
      left -= static_cast<std::int64_t>(part.size());
    }
  }
  position_ += count;
}

std::uint32_t BinaryFile::ReadU32() {
  std::uint8_t b[4];
  Read(b);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void BinaryFile::WriteU32(std::uint32_t value) {
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  Write(b);
}

void BinaryFile::StartWriteback(std::int64_t from, std::int64_t to) {
  // Only a hint: a file that cannot take it (a pipe, another file system) is synced whole
  // at the end all the same.
  if (to > from) {
    (void)::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from),
                            SYNC_FILE_RANGE_WRITE);
  }
}

void BinaryFile::Sync() {
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
}

void BinaryFile::Close() {
  if (fd_ >= 0) {
    const int rc = ::close(std::exchange(fd_, -1));
    if (rc != 0 && errno != EINTR) Fail(errno);
  }
}

}  // namespace aviedit
