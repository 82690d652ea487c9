/*
 * The constructor ends with either a reader or a stored Error, and Take gives out whichever it is.
 */
#include "commands/editing/chosen_video.h"

#include <stdexcept>
#include <utility>

#include "formats/errors.h"

namespace aviedit::editing {

ChosenVideo::ChosenVideo(std::string path, const TitleSink& title) : path_(std::move(path)) {
  try {
    video_.emplace(path_, BinaryFile::Mode::kRead, title);
  } catch (const Error&) {
    refusal_ = std::current_exception();
  }
}

AviReader ChosenVideo::Take() {
  if (refusal_) std::rethrow_exception(refusal_);
  if (!video_) throw std::logic_error("Internal error: the chosen video was taken twice");
  AviReader video = std::move(*video_);
  // A moved-from optional still has a value; the reset makes a second Take throw.
  video_.reset();
  return video;
}

}  // namespace aviedit::editing
