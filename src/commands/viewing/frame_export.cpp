/*
 * Reads one frame of a 24-bit video and writes it as a BMP, committing the output only after the
 * picture is written.
 */
#include "commands/viewing/frame_export.h"

#include "commands/core/opened_video.h"
#include "formats/avi_reader.h"
#include "formats/bmp_picture.h"
#include "formats/output_file.h"

namespace aviedit::viewing {

void ExportFrame(const FrameExportParams& params, Reporter& reporter) {
  AviReader video = OpenTrueColourVideo(params.video);
  // The number is checked while still 64 bits wide, so the later cast to int cannot turn a huge
  // value into a valid frame.
  video.CheckFrameNumber(params.frame);
  RefuseOutputOverInput(params.output, params.video);
  const FrameBuffer picture = video.ReadFrame(static_cast<int>(params.frame));
  reporter.CheckStop();
  OutputFile output(params.output);
  WriteBmpPicture(output.file(), video.header(), picture);
  output.Commit();
}

}  // namespace aviedit::viewing
