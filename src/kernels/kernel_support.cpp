/*
 * Gives kernels the checked dimensions of a source picture and fits a reusable output buffer to
 * them.
 */
#include "kernels/kernel_support.h"

#include <string>

#include "formats/errors.h"

namespace aviedit::kernel_detail {

PictureSize CheckedPictureSize(const FrameBuffer& picture, const BitmapHeader& header,
                               const char* kernel) {
  // EdgeFrame and GrayFrame run this check before FitResult, so a mismatch throws while their
  // result is still untouched.
  if (header.biWidth != picture.width() || header.biHeight != picture.height()) {
    throw Error(std::string(kernel) + ": the header describes a picture of " +
                std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight) +
                " pixels, but the buffer holds " + std::to_string(picture.width()) + " x " +
                std::to_string(picture.height()));
  }
  return {picture.width(), picture.height()};
}

void FitResult(FrameBuffer& result, PictureSize size) {
  // Both sides must match, not just the area: a 4 x 6 buffer is replaced for 6 x 4. A kept buffer
  // still holds its old pixels, so the kernel must overwrite every one.
  if (result.width() != size.width || result.height() != size.height) {
    result = FrameBuffer(size.width, size.height);
  }
}

}  // namespace aviedit::kernel_detail
