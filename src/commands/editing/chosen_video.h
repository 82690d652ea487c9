#pragma once

#include <exception>
#include <optional>
#include <string>

#include "formats/avi_reader.h"

namespace aviedit::editing {

// A video opened as soon as it is chosen, so that the window's title shows its first code
// at once, as reading a file as a video does. An open that fails keeps its refusal
// instead of throwing it: the command gives it later, in its own order of refusals, as if
// it had opened the video only then.
class ChosenVideo {
 public:
  explicit ChosenVideo(std::string path, const TitleSink& title = {});

  [[nodiscard]] const std::string& path() const { return path_; }
  // The opened video; throws the refusal of its open. Once only.
  [[nodiscard]] AviReader Take();

 private:
  std::string path_;
  std::optional<AviReader> video_;
  std::exception_ptr refusal_;
};

}  // namespace aviedit::editing
