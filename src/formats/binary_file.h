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
  // Adopts an open descriptor (used by the atomic output file).
  BinaryFile(int fd, std::string display_name);
  ~BinaryFile();
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void Read(std::span<std::byte> out);
  void Read(std::span<std::uint8_t> out);
  void Write(std::span<const std::byte> data);
  void Write(std::span<const std::uint8_t> data);
  void Seek(std::int64_t position);
  void Skip(std::int64_t count) { Seek(Position() + count); }
  std::int64_t Position() const { return position_; }
  std::int64_t Size() const;
  // Reads at an absolute position without moving the current one.
  void ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;
  void WriteAt(std::int64_t position, std::span<const std::uint8_t> data);
  // Reads consecutive bytes from `position` into the parts in order, with as few system
  // calls as the parts allow; a frame's rows land straight in their places this way.
  void ReadScattered(std::int64_t position, std::span<const std::span<std::uint8_t>> parts) const;
  // Writes the parts one after the other at `position`.
  void WriteGathered(std::int64_t position, std::span<const std::span<const std::uint8_t>> parts);

  std::uint8_t ReadU8();
  std::uint16_t ReadU16();
  std::uint32_t ReadU32();
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  void WriteU8(std::uint8_t value);
  void WriteU16(std::uint16_t value);
  void WriteU32(std::uint32_t value);
  void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }

  // Makes the written bytes durable before the file is renamed into place.
  void Sync();
  void Close();
  const std::string& name() const { return name_; }
  int descriptor() const { return fd_; }

 private:
  [[noreturn]] void Fail(int error_number) const;

  int fd_ = -1;
  std::string name_;
  std::int64_t position_ = 0;
};

// The message for a failed file operation: the failure's text, then the file's name.
std::string FileErrorText(int error_number, const std::string& name);
inline constexpr int kReadBeyondEnd = -1;  // pseudo error number for a short read

}  // namespace aviedit
