#pragma once

#include <string>

namespace aviedit {

// An advisory lock on a file (flock), held until the object is destroyed or released.
// Every aviedit that reads a video holds a shared one and an in-place change holds an
// exclusive one, so that no command reads frames while another rewrites them and no two
// changes write into one video at once. A lock that is taken refuses at once, naming the
// file, rather than waiting: a command that waits with no word looks hung, and in the
// window it could not be cancelled. A file system without locks is used unlocked.
class FileLock {
 public:
  enum class Kind { kShared, kExclusive };

  FileLock() = default;
  // Locks `path`. A file that cannot be opened is left unlocked: the caller's own open then
  // says why. Throws an Error when another process holds a lock that conflicts.
  FileLock(const std::string& path, Kind kind);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Lets go of the lock now.
  void Release();
  [[nodiscard]] bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The refusal for a video that another process is changing in place.
[[nodiscard]] std::string BeingChangedText(const std::string& path);

}  // namespace aviedit
