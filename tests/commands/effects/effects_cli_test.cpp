// aviedit-cli's `effect` subcommands: the file changed in place, or left as it was with the
// exit status of the fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::ShellQuote;
using testing::TempDir;

int RunCli(const std::vector<std::string>& args, const TempDir& dir) {
  std::string command =
      "cd " + ShellQuote(dir.path().string()) + " && " + ShellQuote(AVIEDIT_CLI_PATH) + " --quiet";
  for (const std::string& a : args) command += " " + ShellQuote(a);
  command += " >/dev/null 2>&1 </dev/null";
  int raw = -1;
  testing::RunCommand(command, &raw);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(EffectCli, ChangesTheVideoInPlaceOrExitsWithTheStatusOfTheFault) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"effect", "edges", "v.avi"}, 0},
      {{"effect", "blur", "v.avi", "--start", "0", "--end", "3", "--radius", "2"}, 0},
      {{"effect", "gray", "v.avi", "--start", "130", "--end", "5"}, 0},
      {{"effect", "rotate", "v.avi", "--degrees", "-90", "--end", "124"}, 0},
      {{"effect", "gray", "v.avi", "--start", "-1"}, 1},
      {{"effect", "gray", "v.avi", "--end", "125"}, 1},
      {{"effect", "blur", "v.avi", "--radius", "-3"}, 1},
      {{"effect", "gray", "missing.avi"}, 1},
      {{"effect", "gray", "v.avi", "--end", "ten"}, 2},
      {{"effect", "sepia", "v.avi"}, 2},
      {{"effect", "gray"}, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::WritePatternVideo(dir / "v.avi", 8, 4, 125);
    const std::vector<std::uint8_t> before = testing::ReadAll(dir / "v.avi");
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(RunCli(c.args, dir), c.status) << line;
    const bool changes = c.status == 0 && c.args[1] != "gray";
    EXPECT_EQ(testing::ReadAll(dir / "v.avi") != before, changes) << line;
  }
}

}  // namespace
}  // namespace aviedit
