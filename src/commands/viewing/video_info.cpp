/*
 * Builds a text report on a video from the headers and layout its reader holds, without reading a
 * frame. The basic lines are always present; those on RIFF forms, dropped frames, sound and
 * repairs appear only when the layout has something to tell.
 */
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
  // An OpenDML file also gives its RIFF forms and the whole count of its dmlh (the declared
  // frames above are those of the first form only).
  const AviLayout& layout = video.layout();
  // Either sign is enough: more than one RIFF form, or a frame list that came from a super index
  // even in a single form.
  if (layout.riff_forms > 1 || layout.frames_from_super_index) {
    text += "riff forms: " + std::to_string(layout.riff_forms) + "\n";
    // The dmlh count is optional, so it is tested before it is read.
    if (layout.dmlh_frames) text += "dmlh frames: " + std::to_string(*layout.dmlh_frames) + "\n";
  }
  if (layout.dropped_frames > 0) {
    text += "dropped frames: " + std::to_string(layout.dropped_frames) +
            " (each repeats the frame before it)\n";
  }
  for (const SoundStream& sound : layout.sounds) text += DescribeSound(sound) + "\n";
  for (const std::string& repair : layout.repairs) text += "repair: " + repair + "\n";
  return text;
}

}  // namespace aviedit::viewing
