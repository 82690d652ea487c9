#include "commands/viewing/colour_key.h"

#include <algorithm>

#include "formats/avi_reader.h"
#include "formats/bmp_picture.h"
#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit {
namespace {

// The frame the test keys.
constexpr int kKeyedFrame = 3;

// Refuses inputs the test cannot combine: a video that is not 24-bit, has fewer than
// four frames or has another frame size than the picture.
void CheckInputs(const AviReader& video, const BmpPicture& picture, const std::string& name) {
  video.RequireTrueColour();
  video.CheckFrameNumber(kKeyedFrame);
  if (video.width() != picture.pixels.width() || video.height() != picture.pixels.height()) {
    throw Error("The picture " + name + " is " + std::to_string(picture.pixels.width()) + " x " +
                std::to_string(picture.pixels.height()) + " pixels, the frames of " + video.path() +
                " are " + std::to_string(video.width()) + " x " + std::to_string(video.height()));
  }
}

}  // namespace

void ColourKey(const ColourKeyParams& params, Reporter& reporter) {
  AviReader video(params.video);
  const BmpPicture picture = ReadBmpPicture(params.picture);
  CheckInputs(video, picture, params.picture);
  RefuseOutputOverInput(params.output, params.video);
  RefuseOutputOverInput(params.output, params.picture);

  FrameBuffer keyed = video.ReadFrame(kKeyedFrame);
  for (int y = 0; y < keyed.height(); ++y) {
    std::uint8_t* out = keyed.row(y);
    const std::uint8_t* in = picture.pixels.row(y);
    for (int x = 0; x < keyed.width(); ++x, out += 3, in += 3) {
      if (NearKey(params.key, out[0], out[1], out[2])) std::copy_n(in, 3, out);
    }
  }
  reporter.CheckStop();

  OutputFile output(params.output);
  WriteBmpPicture(output.file(), picture.header, keyed);
  output.Commit();
  reporter.ShowPicture(0, kColourKeyTop, keyed);
}

}  // namespace aviedit

namespace aviedit::viewing {

std::optional<Work> Teszt1Click(WindowServices& services, AppState&) {
  const std::optional<std::string> video = services.RunOpenDialog();
  if (!video) return std::nullopt;
  ColourKeyParams params;
  params.video = *video;
  // The inputs are refused before the colour is asked for, as the files are opened first.
  {
    const AviReader reader(params.video);
    CheckInputs(reader, ReadBmpPicture(params.picture), params.picture);
  }
  params.key = services.RunColorDialog();
  return Work([params](Reporter& reporter) { ColourKey(params, reporter); });
}

}  // namespace aviedit::viewing
