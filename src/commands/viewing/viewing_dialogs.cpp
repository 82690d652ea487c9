/*
 * Handles the main window's clicks and its activation. Opening a video and choosing an output name
 * fill the shared state, from which later commands take their paths. Most handlers finish their
 * job at once and return nothing; the colour key returns work to be run afterwards.
 */
#include "commands/viewing/viewing_dialogs.h"

#include <string>
#include <utility>

#include "commands/core/dialog_inputs.h"
#include "commands/core/opened_video.h"
#include "commands/viewing/colour_key.h"
#include "commands/viewing/preview.h"

namespace aviedit::viewing {

std::optional<Work> Button1Click(WindowServices& services, AppState& state) {
  const std::optional<std::string> path = services.RunOpenDialog();
  if (path) OpenVideo(services, state, *path);
  return std::nullopt;
}

std::optional<Work> Button2Click(WindowServices& services, AppState& state) {
  if (!VideoIsOpen(services, state)) return std::nullopt;
  // The state keeps only the path, so the file is opened anew for each frame shown.
  AviReader video(state.InputFileName);
  const int n = EditNumber(services, EditField::kEdit4);
  // The frames are drawn at the size the open found; a file that has since been replaced
  // by another picture format is refused rather than drawn at the wrong size.
  RequireOpenedFormat(video, state.CurrentHeader);
  video.CheckFrameNumber(n);
  services.Canvas().DrawPicture(0, kFrameTop, PreviewFrame(video, n));
  return std::nullopt;
}

std::optional<Work> Button3Click(WindowServices& services, AppState& state) {
  const std::optional<std::string> name = services.RunSaveDialog();
  if (!name) return std::nullopt;
  services.SetEditText(EditField::kEdit5, *name);
  // The name is read back from the edit field, so the state holds what the field gives.
  state.OutputFileName = services.EditText(EditField::kEdit5);
  return std::nullopt;
}

std::optional<Work> Teszt1Click(WindowServices& services, AppState&) {
  const std::optional<std::string> video = services.RunOpenDialog();
  if (!video) return std::nullopt;
  ColourKeyParams params;
  params.video = *video;
  ColourKeyInputs inputs = OpenColourKeyInputs(std::move(params));
  // The colour is asked for only after both files have passed their checks.
  inputs.params.key = services.RunColorDialog();
  // The lambda is mutable so that it can move the inputs out, which makes the work good for one
  // run.
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    ColourKey(std::move(inputs), reporter);
  });
}

void FormActivate(WindowServices& services, AppState& state) {
  // Clearing the flag means a video must be opened before a transition can start.
  state.FrameLoaded = false;
  state.OutputFileName = services.EditText(EditField::kEdit5);
}

}  // namespace aviedit::viewing
