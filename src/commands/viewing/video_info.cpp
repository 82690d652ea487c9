#include "commands/viewing/video_info.h"

#include "formats/avi_reader.h"

namespace aviedit::viewing {

std::string DescribeVideo(const std::string& path) {
  const AviReader video(path);
  const BitmapHeader& h = video.header();
  std::string text;
  text += "width: " + std::to_string(h.biWidth) + "\n";
  text += "height: " + std::to_string(h.biHeight) + "\n";
  text += "bit count: " + std::to_string(h.biBitCount) + "\n";
  text += "compression: " + std::to_string(h.biCompression) + "\n";
  text += "frames: " + std::to_string(video.frame_count()) + "\n";
  text += "declared frames: " + std::to_string(video.main_header().dwTotalFrames) + "\n";
  text += "rate: " + std::to_string(video.stream_header().dwRate) + "/" +
          std::to_string(video.stream_header().dwScale) + "\n";
  text += std::string("row order: ") + (video.top_down() ? "top-down" : "bottom-up") + "\n";
  return text;
}

}  // namespace aviedit::viewing
