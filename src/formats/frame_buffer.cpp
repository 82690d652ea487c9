/*
 * Allocates, copies and compares pixel buffers, and checks picture sizes. The constructor does not
 * check its sides, so sizes taken from a file must go through CheckPictureSize first: a negative
 * side would become a huge byte count.
 */
#include "formats/frame_buffer.h"

#include <algorithm>
#include <new>
#include <string>

#include "formats/errors.h"

namespace aviedit {
namespace {

// The bytes of a picture; a system that has no room for them ends the command with a message
// that says so rather than the allocator's own text.
std::unique_ptr<std::uint8_t[]> PictureBytes(int width, int height) {
  try {
    // The bytes stay unset, which spares a pass over memory that is about to be filled.
    return std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(
        1, static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height)));
  } catch (const std::bad_alloc&) {
    throw Error("Out of memory: a frame of " + std::to_string(width) + " x " +
                std::to_string(height));
  }
}

}  // namespace

FrameBuffer::FrameBuffer(int width, int height)
    : width_(width), height_(height), data_(PictureBytes(width, height)) {}

FrameBuffer::FrameBuffer(const FrameBuffer& other) : FrameBuffer(other.width_, other.height_) {
  // A default-constructed source has no data to copy from.
  if (!other.empty()) std::copy_n(other.data_.get(), size_bytes(), data_.get());
}

FrameBuffer& FrameBuffer::operator=(const FrameBuffer& other) {
  // The copy is finished before this buffer changes, so running out of memory leaves the old
  // picture whole; the temporary then arrives by move assignment.
  if (this != &other) *this = FrameBuffer(other);
  return *this;
}

bool FrameBuffer::operator==(const FrameBuffer& other) const {
  // Equal sides also give both byte runs one length, which the comparison below relies on.
  if (width_ != other.width_ || height_ != other.height_) return false;
  return std::equal(bytes().begin(), bytes().end(), other.bytes().begin());
}

void CheckPictureSize(std::int64_t width, std::int64_t height, std::string_view what) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw Error("Unsupported picture size " + std::to_string(width) + " x " +
                std::to_string(height) + " (1 to " + std::to_string(kMaxPictureSide) +
                " pixels a side): " + std::string(what));
  }
}

}  // namespace aviedit
