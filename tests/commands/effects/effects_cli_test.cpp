// aviedit-cli's `effect` subcommands: the file changed in place, or left as it was with the
// exit status of the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::TempDir;

// Each command line runs in a temporary folder of its own against a fresh 125-frame video, and the
// file's bytes before and after the run are compared. The expected statuses split by kind of
// fault: 1 for a value or file that the video or the effect refuses, 2 for a command line that
// cannot be parsed. A run that fails must leave the file byte for byte as it was.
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
    std::vector<std::string> args{"--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(testing::RunCli(args, dir.path().string()).status, c.status) << line;
    // The one gray case that exits with 0 has the empty range 130 to 5, which succeeds but changes
    // nothing. A new gray case with a real range would need this condition adjusted.
    const bool changes = c.status == 0 && c.args[1] != "gray";
    EXPECT_EQ(testing::ReadAll(dir / "v.avi") != before, changes) << line;
  }
}

}  // namespace
}  // namespace aviedit
