#include "formats/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "formats/errors.h"

namespace aviedit {
namespace {

std::atomic<bool> replace_read_only{false};

// As many hops as the system follows itself before it gives up with ELOOP.
constexpr int kMostLinkHops = 40;

// Whether this process may not write to the existing file `info` describes. The superuser
// may write to anything; a file that grants writing to nobody counts as read-only for it too.
[[nodiscard]] bool ReadOnlyForUs(const std::string& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & 0222) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Opens an existing target that is not a regular file for writing, as it is.
BinaryFile OpenStream(const std::string& final_target, const std::string& target) {
  const int fd = ::open(final_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Error(FileErrorText(errno, target));
  return BinaryFile(fd, target);
}

// The temporary beside `final_target`: the target's name, the writing process's id and six
// random characters, so that a temporary whose writer is gone can be told apart.
BinaryFile CreateTemporaryBeside(const std::string& final_target, const std::string& target,
                                 std::string& temporary) {
  std::string pattern =
      final_target + ".aviedit-" + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw Error(FileErrorText(errno, target));
  temporary.assign(name.data());
  // mkstemp makes the file private; give it the mode an ordinary new file would get, or
  // the mode of the file it replaces.
  mode_t mode;
  struct stat existing {};
  if (::stat(final_target.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return BinaryFile(fd, target);
}

// Decides how the output is written: straight into a target that is not a regular file,
// otherwise through a temporary beside the final target.
BinaryFile OpenOutput(const std::string& target, std::string& final_target,
                      std::string& temporary) {
  if (target.empty()) throw Error(FileErrorText(EINVAL, target));
  // The system follows the links first: some lead to no name of their own (/dev/stdout on
  // a pipe), and what is not a regular file is opened through them as it is.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw Error(FileErrorText(EISDIR, target));
    if (!replace_read_only && ReadOnlyForUs(target, existing)) {
      throw Error(FileErrorText(EACCES, target));
    }
    if (!S_ISREG(existing.st_mode)) {
      final_target = target;
      return OpenStream(target, target);
    }
  }
  final_target = FinalTarget(target);
  return CreateTemporaryBeside(final_target, target, temporary);
}

// Syncs the folder that holds `target`, so that the rename that put it there is on the disk
// too. A folder that cannot be opened for this (no read permission) is left as it is.
void SyncFolderOf(const std::string& target, const std::string& display_name) {
  std::string folder = std::filesystem::path(target).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  BinaryFile(fd, display_name).Sync();
}

}  // namespace

void ReplaceReadOnlyOutputs(bool replace) { replace_read_only = replace; }

std::string FinalTarget(const std::string& path) {
  std::filesystem::path current = path;
  for (int hop = 0; hop <= kMostLinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current.string();
    }
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) throw Error(FileErrorText(error.value(), path));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw Error(FileErrorText(ELOOP, path));
}

OutputFile::OutputFile(std::string target)
    : target_(std::move(target)), file_(OpenOutput(target_, final_, temporary_)) {}

OutputFile::~OutputFile() {
  if (!committed_) {
    try {
      file_.Close();
    } catch (...) {
    }
    if (!streamed()) ::unlink(temporary_.c_str());
  }
}

void OutputFile::Commit() {
  file_.Sync();
  file_.Close();
  if (streamed()) {
    committed_ = true;
    return;
  }
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temporary_.c_str());
    committed_ = true;
    throw Error(FileErrorText(error_number, target_));
  }
  committed_ = true;
  SyncFolderOf(final_, target_);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void RefuseOutputOverInput(const std::string& output, const std::string& input) {
  if (SameFile(output, input)) {
    throw Error("The output file is one of the input files: " + output);
  }
}

}  // namespace aviedit
