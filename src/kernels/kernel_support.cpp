#include "kernels/kernel_support.h"

#include <omp.h>

#include <algorithm>
#include <string>

#include "formats/errors.h"

namespace aviedit::kernel_detail {

int ThreadsFor(std::size_t bytes) {
  constexpr std::size_t kBytesPerThread = std::size_t{1} << 16;
  const std::size_t wanted = std::max<std::size_t>(1, bytes / kBytesPerThread);
  return static_cast<int>(
      std::min<std::size_t>(wanted, static_cast<std::size_t>(omp_get_max_threads())));
}

PictureSize CheckedPictureSize(const FrameBuffer& picture, const BitmapHeader& header,
                               const char* kernel) {
  if (header.biWidth != picture.width() || header.biHeight != picture.height()) {
    throw Error(std::string(kernel) + ": the header describes a picture of " +
                std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight) +
                " pixels, but the buffer holds " + std::to_string(picture.width()) + " x " +
                std::to_string(picture.height()));
  }
  return {picture.width(), picture.height()};
}

}  // namespace aviedit::kernel_detail
