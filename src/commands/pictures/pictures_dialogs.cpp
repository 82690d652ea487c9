/*
 * Turns menu clicks into deferred file work: each handler gathers its inputs from dialogs and edit
 * fields, and returns a closure that does the writing later. The picture commands fill a
 * PictureVideoParams and read no picture themselves, so an unreadable or mismatched picture is
 * reported only when the work runs. Resizing differs: it opens the video during the dialogs and
 * hands the open reader on to the work. An empty result means there is nothing to run.
 */
#include "commands/pictures/pictures_dialogs.h"

#include <string>
#include <utility>

#include "commands/core/dialog_inputs.h"
#include "commands/pictures/picture_video.h"
#include "commands/pictures/resize_video.h"

namespace aviedit::pictures {
namespace {

// The length in seconds that Edit3 ("Output length") holds.
std::int32_t OutputSeconds(const WindowServices& services) {
  return EditNumber(services, EditField::kEdit3);
}

Work PictureWork(PictureVideoParams params) {
  // The closure is not mutable, so each run copies the stored params and reads the pictures
  // afresh.
  return [params = std::move(params)](Reporter& reporter) {
    MakePictureVideo(OpenPictureVideoInputs(params), reporter);
  };
}

// The flow every one-picture command shares: the picture, then Edit3, then the boxes that
// `ask_more` asks for the command's own numbers.
template <typename AskMore>
std::optional<Work> OnePictureFlow(WindowServices& services, const AppState& state,
                                   PictureEffect effect, AskMore&& ask_more) {
  const std::optional<std::string> picture = services.RunOpenDialog();
  if (!picture) return std::nullopt;
  PictureVideoParams params;
  params.effect = effect;
  params.picture = *picture;
  params.output = state.OutputFileName;
  params.seconds = OutputSeconds(services);
  // Runs last, so `ask_more` sees the shared fields already filled and may override them.
  ask_more(params);
  return PictureWork(std::move(params));
}

}  // namespace

std::optional<Work> Blend2pictures1Click(WindowServices& services, AppState& state) {
  const std::optional<std::string> first = services.RunOpenDialog();
  if (!first) return std::nullopt;
  // The order of picking matters: the fade starts at this second picture and moves toward the
  // first.
  const std::optional<std::string> second = services.RunOpenDialog();
  if (!second) return std::nullopt;
  PictureVideoParams params;
  params.effect = PictureEffect::kBlend;
  params.picture = *first;
  params.second_picture = *second;
  params.output = state.OutputFileName;
  params.seconds = OutputSeconds(services);
  return PictureWork(std::move(params));
}

std::optional<Work> Addhue1Click(WindowServices& services, AppState& state) {
  return OnePictureFlow(services, state, PictureEffect::kHue, [&](PictureVideoParams& params) {
    params.amount =
        AskNumber(services, "Hue megadasa", "Kérem írja be mennyi fényt adjak hozzá: ", "0");
  });
}

std::optional<Work> Sharpe1Click(WindowServices& services, AppState& state) {
  return OnePictureFlow(services, state, PictureEffect::kEdges, [&](PictureVideoParams& params) {
    params.start =
        AskNumber(services, "Adja meg az elteres elejet: ", "Adja meg az elteres elejet: ", "15");
    // Only the distance between the two numbers counts: 15 and 40 give a rise of up to 25 from 15,
    // while 40 and 15 give the same rise from 40.
    params.end = AskNumber(services, "Adja meg az elteres veget: ", "Adja meg az veget: ", "40");
  });
}

std::optional<Work> Graypicture1Click(WindowServices& services, AppState& state) {
  return OnePictureFlow(services, state, PictureEffect::kGray, [](PictureVideoParams&) {});
}

std::optional<Work> RotatePicture1Click(WindowServices& services, AppState& state) {
  // The number of turns is asked before the picture.
  const std::int32_t turns = AskNumber(services, "Korok szama: ", "Korok szama", "5");
  return OnePictureFlow(services, state, PictureEffect::kRotate,
                        [turns](PictureVideoParams& params) { params.turns = turns; });
}

std::optional<Work> LinearFiltering1Click(WindowServices& services, AppState& state) {
  return OnePictureFlow(services, state, PictureEffect::kBlur, [&](PictureVideoParams& params) {
    // A negative radius is accepted here and refused by OpenPictureVideoInputs once the work runs.
    params.radius = AskNumber(services, "Sugar megadasa: ", "Kerem adjon meg egy sugarat", "5");
  });
}

std::optional<Work> Resizing1Click(WindowServices& services, AppState& state) {
  if (!VideoIsOpen(services, state)) return std::nullopt;
  // The opened video's size is what the boxes offer.
  ResizeParams params;
  params.video = state.InputFileName;
  params.output = state.OutputFileName;
  // `params` is moved from here on; the answers below must go into `inputs.params`.
  ResizeInputs inputs = OpenResizeInputs(std::move(params));
  const std::string old_width = std::to_string(inputs.video.width());
  const std::string old_height = std::to_string(inputs.video.height());

  // The width must be a multiple of 4 (0 and negative multiples pass; the work refuses
  // them). Cancel in either box ends the command.
  inputs.params.width =
      AskNumberAgain(services, "Szelesseg: ", "Szelesseg", old_width, [](std::int32_t width) {
        // An empty string accepts the number, other text rejects it: 322 leaves 2 and is rejected,
        // 320 passes.
        return width % 4 == 0 ? std::string()
                              : "the width must be a multiple of 4, not " + std::to_string(width);
      });
  // The height has no rule of its own here; ResizeVideo checks its range.
  inputs.params.height = AskNumberAgain(services, "Magassag: ", "Magassag", old_height);
  // Mutable because the run moves the open reader out of the closure, which makes this work good
  // for one run only.
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    ResizeVideo(std::move(inputs), reporter);
  });
}

}  // namespace aviedit::pictures
