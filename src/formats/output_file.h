#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/binary_file.h"

namespace aviedit {

// A new output that lands only where it was asked to. A symbolic link is followed to its
// final target (a missing one included), which is the file replaced: the link stays a link
// and the temporary is made beside the final target, never elsewhere. A regular file is
// written under a temporary name first; Commit() syncs it to the disk, renames it over the
// target and then syncs the folder, so that after a crash the target is either the old file
// or the whole new one. Destroyed without Commit() (a refusal, an error, a cancel), it
// removes the temporary and leaves the target exactly as it was.
//
// A target that exists and is not a regular file (a FIFO, a terminal, /dev/null,
// /dev/stdout on a pipe) is written directly from the start, in one pass: every output is
// laid out up front, so nothing needs to be written twice.
//
// A name of one of this process's descriptors ("/dev/stdout", "/dev/fd/N",
// "/proc/self/fd/N") that leads to a regular file (standard output redirected into a file)
// is written through that descriptor, from where it stands (from the file's end when it
// appends), cutting off what lay behind; the descriptor is left after the output. Destroyed
// without Commit(), it cuts the file back to where the output began.
//
// An existing target that this process may not write to is refused ("File access denied")
// unless ReplaceReadOnlyOutputs(true) was called.
class OutputFile {
 public:
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] BinaryFile& file() { return file_; }
  [[nodiscard]] const std::string& target() const { return target_; }
  // True when the output is written straight into its target (not a regular file, or
  // through a descriptor).
  [[nodiscard]] bool streamed() const { return temporary_.empty(); }
  // Syncs, renames, syncs the folder. A failed sync of the file leaves the target as it was;
  // a failed sync of the folder is reported too, though the target is then already in place.
  // A streamed output is only flushed and closed.
  void Commit();

 private:
  friend void CommitTogether(std::span<OutputFile* const> outputs);

  std::string target_;           // as it was given, for the messages
  std::string final_;            // the file that is replaced: symbolic links followed
  std::string temporary_;        // empty for a streamed output
  int shared_ = -1;              // the descriptor written through, or -1
  std::int64_t origin_ = 0;      // where the output began in the shared descriptor's file
  bool shared_appends_ = false;  // whether the shared descriptor appends
  BinaryFile file_;
  bool committed_ = false;
};

// Puts several finished outputs in place as one: after a kill or a power cut at any moment
// they are all old or all new. Each is synced first; then a small record of the renames is
// put beside the first one, the renames follow, and the record goes. A run that is killed
// between the renames leaves the record, and the next output made in that folder finishes
// the renames it lists before anything else. Streamed outputs are committed one by one.
void CommitTogether(std::span<OutputFile* const> outputs);

// What a killed writer left in `folder`: the renames of a record of CommitTogether are
// finished, and temporaries whose writing process is gone are removed. Every output that
// is written under a temporary name does this for its own folder first.
void FinishWhatDeadWritersLeft(const std::string& folder);

// Whether an existing output that this process may not write to is replaced all the same
// (the command line's --force); by default it is refused.
void ReplaceReadOnlyOutputs(bool replace);

// The name a symbolic link leads to in the end, followed hop by hop (relative links from
// their own folder); the name itself when it is no link. The last target may be missing.
// Too many hops throw "Invalid filename".
[[nodiscard]] std::string FinalTarget(const std::string& path);

// True when both names lead to the same file (same device and inode). A name that does
// not exist is the same file as nothing.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);

// Refuses an output that would overwrite one of the command's inputs.
void RefuseOutputOverInput(const std::string& output, const std::string& input);

}  // namespace aviedit
