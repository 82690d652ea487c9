/*
 * Replaces the pixels of one video frame that lie near a key colour with those of a still picture,
 * then saves and shows the result. Opening checks that frame and picture have the same size, which
 * the pixel loop relies on, as it walks both with one pair of coordinates.
 */
#include "commands/viewing/colour_key.h"

#include <algorithm>
#include <utility>

#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit::viewing {
namespace {

// The frame the key works on.
constexpr int kKeyedFrame = 3;

}  // namespace

ColourKeyInputs OpenColourKeyInputs(ColourKeyParams params) {
  AviReader video(params.video);
  BmpPicture picture = ReadBmpPicture(params.picture);
  video.RequireTrueColour();
  video.CheckFrameNumber(kKeyedFrame);
  if (video.width() != picture.pixels.width() || video.height() != picture.pixels.height()) {
    throw Error("The picture " + params.picture + " is " + std::to_string(picture.pixels.width()) +
                " x " + std::to_string(picture.pixels.height()) + " pixels, the frames of " +
                video.path() + " are " + std::to_string(video.width()) + " x " +
                std::to_string(video.height()));
  }
  return {std::move(params), std::move(video), std::move(picture)};
}

void ColourKey(ColourKeyInputs inputs, Reporter& reporter) {
  const ColourKeyParams& params = inputs.params;
  RefuseOutputOverInput(params.output, params.video);
  RefuseOutputOverInput(params.output, params.picture);

  FrameBuffer keyed = inputs.video.ReadFrame(kKeyedFrame);
  const FrameBuffer& picture = inputs.picture.pixels;
  for (int y = 0; y < keyed.height(); ++y) {
    std::uint8_t* out = keyed.row(y);
    const std::uint8_t* in = picture.row(y);
    for (int x = 0; x < keyed.width(); ++x, out += 3, in += 3) {
      // The bytes lie in the order blue, green, red. A pixel off by 6, 8 and 0 has squared
      // distance 36 + 64 = 100 and is replaced; one off by 7, 8 and 0 has 113 and stays.
      if (NearKey(params.key, out[0], out[1], out[2])) std::copy_n(in, 3, out);
    }
  }
  // The last stop check comes before the output file is opened.
  reporter.CheckStop();

  OutputFile output(params.output);
  WriteBmpPicture(output.file(), inputs.picture.header, keyed);
  output.Commit();
  reporter.ShowPicture(0, kColourKeyTop, keyed);
}

}  // namespace aviedit::viewing
