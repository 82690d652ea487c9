#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace aviedit {

// A byte-addressed file. Every operation either completes whole or throws an Error whose
// text names the failure and the file ("Read beyond end of file: clip.avi"). A short read
// is always an error: callers that may meet the end of a file ask for Size() first.
class BinaryFile {
 public:
  enum class Mode {
    kRead,       // an existing file, read only
    kReadWrite,  // an existing file, read and written in place
    kCreate,     // a new or emptied file, written
  };

  BinaryFile(const std::string& path, Mode mode);
  // Adopts an open descriptor: the output file's temporary, and the folder it syncs.
  BinaryFile(int fd, std::string display_name);
  ~BinaryFile();
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void Read(std::span<std::uint8_t> out);
  void Write(std::span<const std::uint8_t> data);
  void Seek(std::int64_t position);
  void Skip(std::int64_t count) { Seek(Position() + count); }
  [[nodiscard]] std::int64_t Position() const { return position_; }
  [[nodiscard]] std::int64_t Size() const;
  // Reads at an absolute position without moving the current one.
  void ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;
  // Reads consecutive bytes from `position` into the parts in order, with as few system
  // calls as the parts allow; a frame's rows land straight in their places this way.
  void ReadScattered(std::int64_t position, std::span<const std::span<std::uint8_t>> parts) const;
  // Writes the parts one after the other at `position`.
  void WriteGathered(std::int64_t position, std::span<const std::span<const std::uint8_t>> parts);

  // Writes `count` bytes of `source`, read from `from` on, at the current position and moves
  // past them; the system copies them without passing them through this process.
  void CopyFrom(const BinaryFile& source, std::int64_t from, std::int64_t count);

  [[nodiscard]] std::uint32_t ReadU32();
  void WriteU32(std::uint32_t value);

  // Asks the system to start putting the bytes from `from` to `to` on the disk, without
  // waiting for them: a long output written this way leaves little for the final Sync.
  void StartWriteback(std::int64_t from, std::int64_t to);
  // Asks the system to put the written bytes on the disk before it returns (fsync); the
  // output file does this before it renames its temporary into place.
  void Sync();
  void Close();
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  void WriteAt(std::int64_t position, std::span<const std::uint8_t> data);
  [[noreturn]] void Fail(int error_number) const;

  int fd_ = -1;
  std::string name_;
  std::int64_t position_ = 0;
};

// The message for a failed file operation: the failure's text, then the file's name.
[[nodiscard]] std::string FileErrorText(int error_number, const std::string& name);
inline constexpr int kReadBeyondEnd = -1;  // pseudo error number for a short read

}  // namespace aviedit
