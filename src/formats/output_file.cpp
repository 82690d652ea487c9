#include "formats/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "formats/errors.h"

namespace aviedit {
namespace {

BinaryFile CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  if (target.empty()) throw Error(FileErrorText(EINVAL, target));
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    throw Error(FileErrorText(EISDIR, target));
  }
  std::vector<char> name(target.begin(), target.end());
  const std::string suffix = ".aviedit-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw Error(FileErrorText(errno, target));
  temporary.assign(name.data());
  // mkstemp makes the file private; give it the mode an ordinary new file would get, or
  // the mode of the file it replaces.
  mode_t mode;
  if (::stat(target.c_str(), &existing) == 0) {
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

// Syncs the folder that holds `target`, so that the rename that put it there is on the disk
// too. A folder that cannot be opened for this (no read permission) is left as it is.
void SyncFolderOf(const std::string& target) {
  std::string folder = std::filesystem::path(target).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  BinaryFile(fd, target).Sync();
}

}  // namespace

OutputFile::OutputFile(std::string target)
    : target_(std::move(target)), file_(CreateTemporaryBeside(target_, temporary_)) {}

OutputFile::~OutputFile() {
  if (!committed_) {
    try {
      file_.Close();
    } catch (...) {
    }
    ::unlink(temporary_.c_str());
  }
}

void OutputFile::Commit() {
  file_.Sync();
  file_.Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temporary_.c_str());
    committed_ = true;
    throw Error(FileErrorText(error_number, target_));
  }
  committed_ = true;
  SyncFolderOf(target_);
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
