/*
 * Handles the steps around opening a video: recovery of an interrupted change, the open itself and
 * a later check against the format first seen. Recovery has to run before the others read the
 * file.
 */
#include "commands/core/opened_video.h"

#include "formats/errors.h"
#include "formats/rollback_journal.h"

namespace aviedit {

void RecoverBeforeOpening(WindowServices& services, const std::string& path) {
  if (const auto note = RecoverInterruptedChange(path)) services.ShowMessage(*note);
}

AviReader OpenTrueColourVideo(const std::string& path) {
  AviReader video(path);
  video.RequireTrueColour();
  return video;
}

void RequireOpenedFormat(const AviReader& video, const BitmapHeader& opened) {
  BitmapHeader upright = opened;
  // Only the sign of the height is dropped, on a copy, so -240 in `opened` compares as 240.
  if (upright.biHeight < 0) upright.biHeight = -upright.biHeight;
  if (!HeadersMatch(video.header(), upright) ||
      video.header().biCompression != upright.biCompression) {
    throw Error("The video has changed since it was opened; open it again: " + video.path());
  }
}

}  // namespace aviedit
