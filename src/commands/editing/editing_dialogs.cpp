#include "commands/editing/editing_dialogs.h"

#include <filesystem>
#include <string>
#include <utility>

#include "commands/core/dialog_inputs.h"
#include "commands/core/sound_tracks.h"
#include "commands/editing/chosen_video.h"
#include "commands/editing/join_videos.h"
#include "commands/editing/split_video.h"

namespace aviedit::editing {
namespace {

constexpr char kJoinWithoutSound[] = "Join without sound?";

// Reading a file as a video puts its first code into the window's title.
TitleSink WindowTitle(WindowServices& services) {
  return [&services](const std::string& code) { services.SetTitle(code); };
}

}  // namespace

std::optional<Work> N2files1files1Click(WindowServices& services, AppState& state) {
  const std::optional<std::string> first = services.RunOpenDialog();
  if (!first) return std::nullopt;
  services.SetEditText(EditField::kEdit1, *first);
  const std::optional<std::string> second = services.RunOpenDialog();
  if (!second) return std::nullopt;

  JoinParams params{*first, *second, state.OutputFileName};
  std::optional<JoinInputs> opened;
  try {
    opened.emplace(OpenJoinInputs(params, WindowTitle(services)));
  } catch (const SoundMismatch& mismatch) {
    // Sound that cannot be joined: the user may join the frames alone, or stop here.
    if (!services.AskYesNo(kJoinWithoutSound,
                           mismatch.what() + std::string("\n") + kJoinWithoutSound)) {
      return std::nullopt;
    }
    params.sound = false;
    opened.emplace(OpenJoinInputs(params, WindowTitle(services)));
  }
  JoinInputs inputs = std::move(*opened);
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    JoinVideos(std::move(inputs), reporter);
  });
}

std::optional<Work> N1File2Files1Click(WindowServices& services, AppState&) {
  const std::optional<std::string> path = services.RunOpenDialog();
  if (!path) return std::nullopt;
  // Opened now for the title; a refusal of the open comes after the questions.
  ChosenVideo video(*path, WindowTitle(services));
  const std::int32_t cut = AskNumber(services, "Hol vagjam el a videot? ", "Vagas helye: ", "1");
  services.ShowMessage("A kimenet output1 es output2.avi lesz!");

  // The parts get fixed names in the current folder.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  SplitInputs inputs = OpenSplitInputs(
      SplitParams{*path, cut, error ? std::string(".") : folder.string()}, std::move(video));
  return Work([inputs = std::move(inputs)](Reporter& reporter) mutable {
    SplitVideo(std::move(inputs), reporter);
  });
}

}  // namespace aviedit::editing
