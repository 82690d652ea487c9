#include "formats/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "formats/errors.h"

namespace aviedit {
namespace {

// Takes the lock without waiting; true when it was taken or the file system has none.
[[nodiscard]] bool TryLock(int fd, int operation) {
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

}  // namespace

std::string BeingChangedText(const std::string& path) {
  return "The video is being changed by another aviedit; try again once it is done: " + path;
}

FileLock::FileLock(const std::string& path, Kind kind) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  // Only regular files are locked: a FIFO or a device has no frames to protect.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  if (TryLock(fd, kind == Kind::kShared ? LOCK_SH : LOCK_EX)) {
    fd_ = fd;
    return;
  }
  // A shared lock is refused only by a change; an exclusive one by a change or by readers,
  // told apart by whether a shared lock would be granted.
  const bool only_readers = kind == Kind::kExclusive && TryLock(fd, LOCK_SH);
  ::close(fd);
  if (only_readers) {
    throw Error("The video is being read by another aviedit; try again once it is done: " + path);
  }
  throw Error(BeingChangedText(path));
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace aviedit
