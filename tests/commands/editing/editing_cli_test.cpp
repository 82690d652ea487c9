/*
 * Runs the command-line program in a temporary folder and judges it by exit status, printed text
 * and the frame counts of the files it leaves. Status 0 is success, 1 a refused or failed job, 2 a
 * usage error and 130 an interrupt. Most runs go through Cli, which puts --quiet in front; the
 * tests of default names and of the interrupt call the support functions themselves.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::TempDir;
using testing::WritePatternVideo;

// Runs aviedit-cli --quiet with the arguments in `dir`; gives its exit status and what it
// wrote on standard output and standard error together.
int Cli(const TempDir& dir, std::vector<std::string> args, std::string* output = nullptr) {
  args.insert(args.begin(), "--quiet");
  const testing::CliResult r = testing::RunCli(args, dir.path().string());
  // The text is replaced, not appended, so one string can serve several runs in turn.
  if (output) *output = r.out + r.err;
  return r.status;
}

TEST(EditingCli, JoinAndSplitExitStatuses) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 50, 0);
  WritePatternVideo(dir / "b.avi", 8, 4, 25, 0);
  WritePatternVideo(dir / "wide.avi", 12, 4, 25, 0);
  const std::string a = dir / "a.avi", b = dir / "b.avi";
  const std::string parts = dir / "new/parts";

  std::string errors;
  EXPECT_EQ(Cli(dir, {"join", a, b, "-o", dir / "j.avi"}, &errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(AviReader(dir / "j.avi").frame_count(), 75);

  // The folder is made when missing; the default cut is one second.
  EXPECT_EQ(Cli(dir, {"split", dir / "j.avi", "-d", parts}), 0);
  // The joined video has 50 + 25 = 75 frames; a cut after one second leaves 25 in front and 50
  // behind.
  EXPECT_EQ(AviReader(dir / "new/parts/output1.avi").frame_count(), 25);
  EXPECT_EQ(AviReader(dir / "new/parts/output2.avi").frame_count(), 50);
  // A cut at 0 is accepted and puts all 50 frames of a.avi into the second part.
  EXPECT_EQ(Cli(dir, {"split", a, "--at", "0", "-d", parts}), 0);
  EXPECT_EQ(AviReader(dir / "new/parts/output2.avi").frame_count(), 50);

  EXPECT_EQ(Cli(dir, {"join", a, dir / "wide.avi", "-o", dir / "w.avi"}, &errors), 1);
  EXPECT_EQ(errors, "aviedit-cli: A ket file nem rakhato ossze.\n" + a + ": 8 x 4, 24-bit; " +
                        dir / "wide.avi" + ": 12 x 4, 24-bit\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "w.avi"));
  // 50 frames last 2 seconds, so a cut at 2 would leave the second part empty and is refused.
  EXPECT_EQ(Cli(dir, {"split", a, "--at", "2", "-d", parts}, &errors), 1);
  EXPECT_EQ(errors, "aviedit-cli: Vagas ido rossz! (" + a + ")\n");
  EXPECT_EQ(Cli(dir, {"split", a, "--at", "-1", "-d", parts}), 1);
  EXPECT_EQ(Cli(dir, {"split", dir / "missing.avi", "-d", parts}), 1);

  // Usage errors.
  EXPECT_EQ(Cli(dir, {"split", a, "--at", "one", "-d", parts}), 2);
  EXPECT_EQ(Cli(dir, {"join", a}), 2);
  EXPECT_EQ(Cli(dir, {"split"}), 2);
}

TEST(EditingCli, DefaultOutputNamesAreInTheCurrentFolder) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 50, 0);
  // The same file may be both inputs: 50 + 50 = 100 frames, which the split at 3 seconds divides
  // into 75 and 25.
  EXPECT_EQ(testing::RunCli({"join", "a.avi", "a.avi"}, dir.path().string()).status, 0);
  EXPECT_EQ(AviReader(dir / "output.avi").frame_count(), 100);
  EXPECT_EQ(testing::RunCli({"split", "output.avi", "--at", "3"}, dir.path().string()).status, 0);
  EXPECT_EQ(AviReader(dir / "output1.avi").frame_count(), 75);
  EXPECT_EQ(AviReader(dir / "output2.avi").frame_count(), 25);
}

TEST(EditingCli, AFailedSplitRemovesTheFoldersItMade) {
  TempDir dir;
  // The split must still be running when the signal comes, so this video is far larger than those
  // of the other tests.
  WritePatternVideo(dir / "a.avi", 320, 240, 750, 0);
  std::filesystem::create_directory(dir / "kept");
  // Stopped once its parts have been begun: the folders it made go, the one it found stays.
  const auto begun = [&] {
    // The program changes these folders while the test looks, so a folder that is missing or
    // cannot be opened has to count as not begun instead of throwing.
    std::error_code ignored;
    if (!std::filesystem::exists(dir / "kept/new/deep", ignored)) return false;
    for (const auto& e : std::filesystem::directory_iterator(dir / "kept/new/deep", ignored)) {
      if (e.path().filename().string().find(".aviedit-") != std::string::npos) return true;
    }
    return false;
  };
  const testing::CliResult r =
      testing::RunCliAndSignal({"-q", "split", "a.avi", "--at", "10", "-d", "kept/new/deep"},
                               dir.path().string(), SIGINT, begun);
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "kept"));
  EXPECT_FALSE(std::filesystem::exists(dir / "kept/new"));

  // A split that succeeds keeps them.
  EXPECT_EQ(Cli(dir, {"split", "a.avi", "--at", "29", "-d", "kept/new/deep"}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "kept/new/deep/output2.avi"));
}

}  // namespace
}  // namespace aviedit
