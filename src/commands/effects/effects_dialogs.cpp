#include "commands/effects/effects_dialogs.h"

#include <string>
#include <utility>

#include "commands/core/dialog_inputs.h"
#include "commands/effects/frame_effects.h"

namespace aviedit::effects {
namespace {

// The range comes first, before anything is known of the video.
FrameEffectParams AskRange(WindowServices& services, FrameEffect effect) {
  FrameEffectParams params;
  params.effect = effect;
  params.start = AskNumber(services, "Start", "Start", "1");
  params.end = AskNumber(services, "End", "End", "100");
  return params;
}

// The work on the opened video, or "Please open a file!" when none is open; the input
// boxes have been asked either way. The video is opened and checked here, once.
std::optional<Work> OnOpenedVideo(WindowServices& services, const AppState& state,
                                  FrameEffectParams params) {
  if (!VideoIsOpen(services, state)) return std::nullopt;
  params.video = state.InputFileName;
  params.expected_header = state.CurrentHeader;
  FrameEffectInputs inputs = OpenFrameEffectInputs(std::move(params));
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    ApplyFrameEffect(std::move(inputs), reporter);
  });
}

}  // namespace

std::optional<Work> Edgedetect1Click(WindowServices& services, AppState& state) {
  return OnOpenedVideo(services, state, AskRange(services, FrameEffect::kEdges));
}

std::optional<Work> LinearFilter1Click(WindowServices& services, AppState& state) {
  FrameEffectParams params = AskRange(services, FrameEffect::kBlur);
  params.radius = AskNumber(services, "Sugar megadasa: ", "Kerem adjon meg egy sugarat", "3");
  return OnOpenedVideo(services, state, std::move(params));
}

std::optional<Work> Gray1Click(WindowServices& services, AppState& state) {
  return OnOpenedVideo(services, state, AskRange(services, FrameEffect::kGray));
}

std::optional<Work> Rotate1Click(WindowServices& services, AppState& state) {
  FrameEffectParams params = AskRange(services, FrameEffect::kRotate);
  params.degrees = AskNumber(services, "Fok:", "Fok:", "90");
  return OnOpenedVideo(services, state, std::move(params));
}

}  // namespace aviedit::effects
