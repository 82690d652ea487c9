#include "commands/editing/split_video.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "commands/editing/frame_rate.h"
#include "formats/avi_writer.h"
#include "formats/errors.h"
#include "formats/output_file.h"

namespace aviedit::editing {
namespace {

constexpr char kBadCut[] = "Vagas ido rossz!";

std::string InDirectory(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  return (std::filesystem::path(directory) / name).string();
}

// The folders a split makes for its parts, removed again unless the split succeeds. A
// folder that is no longer empty stays.
class MadeFolders {
 public:
  explicit MadeFolders(const std::string& directory) {
    if (directory.empty()) return;
    std::filesystem::path missing = directory;
    std::error_code error;
    while (!missing.empty() && !std::filesystem::exists(missing, error)) {
      made_.push_back(missing);
      missing = missing.parent_path();
    }
    std::filesystem::create_directories(directory, error);
    if (error) {
      RemoveMade();
      throw Error(FileErrorText(error.value(), directory));
    }
  }
  ~MadeFolders() {
    if (!keep_) RemoveMade();
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

  void Keep() { keep_ = true; }

 private:
  // The deepest first: made_ runs from the deepest folder up.
  void RemoveMade() {
    for (const std::filesystem::path& folder : made_) {
      std::error_code ignored;
      std::filesystem::remove(folder, ignored);
    }
    made_.clear();
  }

  std::vector<std::filesystem::path> made_;
  bool keep_ = false;
};

}  // namespace

std::string FirstPartPath(const std::string& directory) {
  return InDirectory(directory, "output1.avi");
}

std::string SecondPartPath(const std::string& directory) {
  return InDirectory(directory, "output2.avi");
}

SplitInputs OpenSplitInputs(SplitParams params, ChosenVideo video) {
  if (params.cut < 0) throw Error(kBadCut);
  RefuseOutputOverInput(FirstPartPath(params.directory), params.video);
  RefuseOutputOverInput(SecondPartPath(params.directory), params.video);
  SplitInputs inputs{std::move(params), video.Take()};
  const AviReader& input = inputs.video;
  const std::int64_t rate = CopyableFrameRate(input);
  if (WholeSeconds(input.frame_count(), rate) <= inputs.params.cut) throw Error(kBadCut);
  return inputs;
}

SplitInputs OpenSplitInputs(SplitParams params) {
  ChosenVideo video(params.video);
  return OpenSplitInputs(std::move(params), std::move(video));
}

void SplitVideo(SplitInputs inputs, Reporter& reporter) {
  const SplitParams& params = inputs.params;
  AviReader& input = inputs.video;
  PassOnRepairs(input, reporter);
  // The first part holds cut x 25 frames, the second every frame behind them, so no frame
  // is lost; a video slower than 25 frames per second may leave the second part empty.
  const int frames = input.frame_count();
  const int first_count =
      static_cast<int>(std::min<std::int64_t>(params.cut * kOutputFramesPerSecond, frames));
  const int second_count = frames - first_count;
  reporter.SetProgress(0, frames, 0);

  SoundPlan first_sound;
  SoundPlan second_sound;
  if (params.sound) {
    first_sound = CutSound(input, 0, first_count, false);
    second_sound = CutSound(input, first_count, second_count, true);
    const std::string& dropped =
        first_sound.dropped.empty() ? second_sound.dropped : first_sound.dropped;
    if (!dropped.empty()) reporter.Warning(dropped);
  }

  MadeFolders made(params.directory);
  AviWriter first(FirstPartPath(params.directory), input.header(), first_count,
                  std::move(first_sound.track));
  AviWriter second(SecondPartPath(params.directory), input.header(), second_count,
                   std::move(second_sound.track));
  std::vector<std::uint8_t> buffer(first.frame_bytes());
  CopyStoredFrames(input, 0, first_count, first, buffer, reporter);
  CopyStoredFrames(input, first_count, second_count, second, buffer, reporter);
  reporter.CheckStop();
  // Both parts are complete before either is put in place, and they are put in place as
  // one: a kill at any moment leaves both old or both new.
  first.WriteIndex();
  second.WriteIndex();
  OutputFile* const both[] = {&first.output(), &second.output()};
  CommitTogether(both);
  made.Keep();
  reporter.Done("Kesz!");
}

}  // namespace aviedit::editing
