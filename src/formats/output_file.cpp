#include "formats/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "formats/errors.h"

namespace aviedit {
namespace {

std::atomic<bool> replace_read_only{false};

// As many hops as the system follows itself before it gives up with ELOOP.
constexpr int kMostLinkHops = 40;

constexpr char kTemporaryMark[] = ".aviedit-";
constexpr char kRecordPrefix[] = ".aviedit-pending-";

[[nodiscard]] std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Whether the process `pid` has ended (a process of another user still counts as running).
[[nodiscard]] bool ProcessIsGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The whole number of `text` when it is all decimal digits, otherwise -1.
[[nodiscard]] long DigitsValue(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The writer's process id in a temporary's name ("NAME.aviedit-PID-XXXXXX"), or -1 when
// the name is none.
[[nodiscard]] long TemporaryWriter(const std::string& name) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos) return -1;
  const std::string rest = name.substr(mark + sizeof kTemporaryMark - 1);
  const std::size_t dash = rest.find('-');
  if (dash == std::string::npos || rest.size() - dash - 1 != 6) return -1;
  return DigitsValue(rest.substr(0, dash));
}

// The writer's process id in a record's name (".aviedit-pending-PID"), or -1.
[[nodiscard]] long RecordWriter(const std::string& name) {
  if (name.rfind(kRecordPrefix, 0) != 0) return -1;
  return DigitsValue(name.substr(sizeof kRecordPrefix - 1));
}

// Syncs a folder, so that the renames and removals in it are on the disk too. A folder
// that cannot be opened for this (no read permission) is left as it is.
void SyncFolder(const std::string& folder, const std::string& display_name) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  BinaryFile(fd, display_name).Sync();
}

// The renames a record lists: temporary and final name, each ended by a zero byte.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ReadRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
    words.push_back(text.substr(at, end - at));
  }
  std::vector<std::pair<std::string, std::string>> renames;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2)
    renames.emplace_back(words[i], words[i + 1]);
  return renames;
}

// Finishes the renames of a record and removes it. A temporary that is missing was renamed
// already: the record is only put in place once every temporary it names is complete.
void FinishRecord(const std::string& record, const std::string& folder) {
  std::set<std::string> folders{folder};
  for (const auto& [temporary, final_name] : ReadRecord(record)) {
    if (::rename(temporary.c_str(), final_name.c_str()) == 0) folders.insert(FolderOf(final_name));
  }
  for (const std::string& f : folders) SyncFolder(f, f);
  ::unlink(record.c_str());
  SyncFolder(folder, folder);
}

// Whether this process may not write to the existing file `info` describes. The superuser
// may write to anything; a file that grants writing to nobody counts as read-only for it too.
[[nodiscard]] bool ReadOnlyForUs(const std::string& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & 0222) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The descriptor of this process that `target` names ("/dev/stdout", "/dev/fd/N" or
// "/proc/self/fd/N"), or -1 when it names none.
[[nodiscard]] int DescriptorNamed(const std::string& target) {
  if (target == "/dev/stdout") return STDOUT_FILENO;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (target.rfind(prefix, 0) == 0) {
      return static_cast<int>(DigitsValue(target.substr(prefix.size())));
    }
  }
  return -1;
}

// Opens the output through `shared`, an open descriptor of this process that leads to a
// regular file (standard output redirected into a file by the shell), instead of replacing
// whatever file it leads to. The output starts at the descriptor's offset, or at the file's
// end when the descriptor appends; what lay behind that offset is cut off first. At the
// file's start the output is written where its layout says, through a copy of the
// descriptor; further on, through a descriptor of its own that appends, as into a pipe:
// every output is written in one pass, each write after the last.
BinaryFile OpenThroughDescriptor(int shared, const std::string& target, std::int64_t& origin,
                                 bool& appends) {
  const int flags = ::fcntl(shared, F_GETFL);
  if (flags < 0) throw Error(FileErrorText(errno, target));
  if ((flags & O_ACCMODE) == O_RDONLY) throw Error(FileErrorText(EBADF, target));
  appends = (flags & O_APPEND) != 0;
  struct stat info {};
  if (::fstat(shared, &info) != 0) throw Error(FileErrorText(errno, target));
  origin = appends ? static_cast<std::int64_t>(info.st_size)
                   : static_cast<std::int64_t>(::lseek(shared, 0, SEEK_CUR));
  if (origin < 0) throw Error(FileErrorText(errno, target));
  if (!appends && ::ftruncate(shared, static_cast<off_t>(origin)) != 0) {
    throw Error(FileErrorText(errno, target));
  }
  const int fd = origin == 0 && !appends
                     ? ::fcntl(shared, F_DUPFD_CLOEXEC, 0)
                     : ::open(("/proc/self/fd/" + std::to_string(shared)).c_str(),
                              O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Error(FileErrorText(errno, target));
  return BinaryFile(fd, target);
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
BinaryFile OpenOutput(const std::string& target, std::string& final_target, std::string& temporary,
                      int& shared, std::int64_t& origin, bool& appends) {
  if (target.empty()) throw Error(FileErrorText(EINVAL, target));
  // A descriptor that the shell redirected into a regular file is written through, where it
  // stands; renaming a new file over that file would leave the descriptor behind.
  if (const int fd = DescriptorNamed(target); fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      shared = fd;
      final_target = target;
      return OpenThroughDescriptor(fd, target, origin, appends);
    }
  }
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
  FinishWhatDeadWritersLeft(FolderOf(final_target));
  return CreateTemporaryBeside(final_target, target, temporary);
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
    : target_(std::move(target)),
      file_(OpenOutput(target_, final_, temporary_, shared_, origin_, shared_appends_)) {}

OutputFile::~OutputFile() {
  if (!committed_) {
    try {
      file_.Close();
    } catch (...) {
    }
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    // Through a shared descriptor: the file is cut back to where the output began.
    if (shared_ >= 0) static_cast<void>(::ftruncate(shared_, static_cast<off_t>(origin_)));
  }
}

void OutputFile::Commit() {
  file_.Sync();
  file_.Close();
  if (shared_ >= 0) {
    committed_ = true;
    // The shared descriptor goes on after the output, for what the shell writes next.
    if (!shared_appends_ && ::lseek(shared_, 0, SEEK_END) < 0) {
      throw Error(FileErrorText(errno, target_));
    }
    return;
  }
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
  SyncFolder(FolderOf(final_), target_);
}

void FinishWhatDeadWritersLeft(const std::string& folder) {
  std::vector<std::string> records, temporaries;
  {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (ProcessIsGone(RecordWriter(name))) records.push_back(name);
      if (ProcessIsGone(TemporaryWriter(name))) temporaries.push_back(name);
    }
    ::closedir(listing);
  }
  const std::filesystem::path base(folder);
  // The records first: the temporaries they name are whole outputs, not leftovers.
  for (const std::string& name : records) FinishRecord((base / name).string(), folder);
  for (const std::string& name : temporaries) ::unlink((base / name).c_str());
}

void CommitTogether(std::span<OutputFile* const> outputs) {
  std::vector<OutputFile*> together;
  for (OutputFile* output : outputs) {
    if (output->streamed()) {
      output->Commit();
    } else {
      together.push_back(output);
    }
  }
  if (together.empty()) return;
  if (together.size() == 1) {
    together.front()->Commit();
    return;
  }
  std::string record_text;
  for (OutputFile* output : together) {
    output->file_.Sync();
    output->file_.Close();
    for (const std::string& name : {output->temporary_, output->final_}) {
      record_text += std::filesystem::absolute(name).string();
      record_text += '\0';
    }
  }
  // The record appears whole under its name or not at all, like any output.
  const std::string& first = together.front()->final_;
  const std::string folder = FolderOf(first);
  const std::string record =
      (std::filesystem::path(folder) / (kRecordPrefix + std::to_string(::getpid()))).string();
  {
    std::string record_temporary;
    BinaryFile file = CreateTemporaryBeside(record, together.front()->target_, record_temporary);
    file.Write(
        std::span(reinterpret_cast<const std::uint8_t*>(record_text.data()), record_text.size()));
    file.Sync();
    file.Close();
    if (::rename(record_temporary.c_str(), record.c_str()) != 0) {
      const int error_number = errno;
      ::unlink(record_temporary.c_str());
      throw Error(FileErrorText(error_number, together.front()->target_));
    }
    SyncFolder(folder, together.front()->target_);
  }
  // From here on the outputs are new: a failed rename is finished by the next run.
  for (OutputFile* output : together) {
    output->committed_ = true;
    if (::rename(output->temporary_.c_str(), output->final_.c_str()) != 0) {
      throw Error(FileErrorText(errno, output->target_));
    }
  }
  std::set<std::string> folders;
  for (OutputFile* output : together) folders.insert(FolderOf(output->final_));
  for (const std::string& f : folders) SyncFolder(f, together.front()->target_);
  ::unlink(record.c_str());
  SyncFolder(folder, together.front()->target_);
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
