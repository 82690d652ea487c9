#pragma once

#include <string>

#include "formats/binary_file.h"

namespace aviedit {

// A new output that appears under its name only when the command succeeds. The bytes go to
// a temporary file beside the target; Commit() syncs it to the disk, renames it over the
// target and then syncs the folder, so that after a crash the target is either the old file
// or the whole new one. Destroyed without Commit() (a refusal, an error, a cancel), it
// removes the temporary and leaves the target exactly as it was.
class OutputFile {
 public:
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] BinaryFile& file() { return file_; }
  [[nodiscard]] const std::string& target() const { return target_; }
  // Syncs, renames, syncs the folder. A failed sync of the file leaves the target as it was;
  // a failed sync of the folder is reported too, though the target is then already in place.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;
  BinaryFile file_;
  bool committed_ = false;
};

// True when both names lead to the same file (same device and inode). A name that does
// not exist is the same file as nothing.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);

// Refuses an output that would overwrite one of the command's inputs.
void RefuseOutputOverInput(const std::string& output, const std::string& input);

}  // namespace aviedit
