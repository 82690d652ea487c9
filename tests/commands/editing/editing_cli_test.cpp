#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::ShellQuote;
using testing::TempDir;
using testing::WritePatternVideo;

// Runs aviedit-cli with the arguments; gives its exit status and what it wrote on stderr.
int Cli(const std::string& arguments, std::string* errors = nullptr) {
  int status = 0;
  const std::string err = testing::RunCommand(
      ShellQuote(AVIEDIT_CLI_PATH) + " --quiet " + arguments + " 2>&1", &status);
  if (errors) *errors = err;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EditingCli, JoinAndSplitExitStatuses) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 50, 0);
  WritePatternVideo(dir / "b.avi", 8, 4, 25, 0);
  WritePatternVideo(dir / "wide.avi", 12, 4, 25, 0);
  const std::string a = ShellQuote(dir / "a.avi"), b = ShellQuote(dir / "b.avi");
  const std::string parts = ShellQuote(dir / "new/parts");

  std::string errors;
  EXPECT_EQ(Cli("join " + a + " " + b + " -o " + ShellQuote(dir / "j.avi"), &errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(AviReader(dir / "j.avi").frame_count(), 75);

  // The folder is made when missing; the default cut is one second.
  EXPECT_EQ(Cli("split " + ShellQuote(dir / "j.avi") + " -d " + parts), 0);
  EXPECT_EQ(AviReader(dir / "new/parts/output1.avi").frame_count(), 25);
  EXPECT_EQ(AviReader(dir / "new/parts/output2.avi").frame_count(), 50);
  EXPECT_EQ(Cli("split " + a + " --at 0 -d " + parts), 0);
  EXPECT_EQ(AviReader(dir / "new/parts/output2.avi").frame_count(), 50);

  EXPECT_EQ(
      Cli("join " + a + " " + ShellQuote(dir / "wide.avi") + " -o " + ShellQuote(dir / "w.avi"),
          &errors),
      1);
  EXPECT_EQ(errors, "A ket file nem rakhato ossze.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "w.avi"));
  EXPECT_EQ(Cli("split " + a + " --at 2 -d " + parts, &errors), 1);
  EXPECT_EQ(errors, "Vagas ido rossz!\n");
  EXPECT_EQ(Cli("split " + a + " --at -1 -d " + parts), 1);
  EXPECT_EQ(Cli("split " + ShellQuote(dir / "missing.avi") + " -d " + parts), 1);

  // Usage errors.
  EXPECT_EQ(Cli("split " + a + " --at one -d " + parts), 2);
  EXPECT_EQ(Cli("join " + a), 2);
  EXPECT_EQ(Cli("split"), 2);
}

TEST(EditingCli, DefaultOutputNamesAreInTheCurrentFolder) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", 8, 4, 50, 0);
  const std::string cd = "cd " + ShellQuote(dir.path().string()) + " && ";
  int status = 0;
  testing::RunCommand(cd + ShellQuote(AVIEDIT_CLI_PATH) + " join a.avi a.avi", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(AviReader(dir / "output.avi").frame_count(), 100);
  testing::RunCommand(cd + ShellQuote(AVIEDIT_CLI_PATH) + " split output.avi --at 3", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(AviReader(dir / "output1.avi").frame_count(), 75);
  EXPECT_EQ(AviReader(dir / "output2.avi").frame_count(), 25);
}

}  // namespace
}  // namespace aviedit
