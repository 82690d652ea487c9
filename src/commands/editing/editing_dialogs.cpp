#include "commands/editing/editing_dialogs.h"

#include <filesystem>

#include "commands/core/number_parsing.h"
#include "commands/editing/frame_copy.h"
#include "commands/editing/join_videos.h"
#include "commands/editing/split_video.h"

namespace aviedit::editing {
namespace {

// Reading a file as a video puts its first code into the window's title.
void ShowFirstCode(WindowServices& services, const std::string& path) {
  if (const auto code = FirstCode(path)) services.SetTitle(*code);
}

}  // namespace

std::optional<Work> N2files1files1Click(WindowServices& services, AppState& state) {
  const std::optional<std::string> first = services.RunOpenDialog();
  if (!first) return std::nullopt;
  services.SetEditText(EditField::kEdit1, *first);
  const std::optional<std::string> second = services.RunOpenDialog();
  if (!second) return std::nullopt;
  ShowFirstCode(services, *first);
  ShowFirstCode(services, *second);

  const JoinParams params{*first, *second, state.OutputFileName};
  return Work([params](Reporter& reporter) { JoinVideos(params, reporter); });
}

std::optional<Work> N1File2Files1Click(WindowServices& services, AppState&) {
  const std::optional<std::string> video = services.RunOpenDialog();
  if (!video) return std::nullopt;
  ShowFirstCode(services, *video);
  const std::int32_t cut =
      ParseInteger(services.InputBox("Hol vagjam el a videot? ", "Vagas helye: ", "1"));
  services.ShowMessage("A kimenet output1 es output2.avi lesz!");

  // The parts get fixed names in the current folder.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  const SplitParams params{*video, cut, error ? std::string(".") : folder.string()};
  return Work([params](Reporter& reporter) { SplitVideo(params, reporter); });
}

}  // namespace aviedit::editing
