#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "formats/bmp_picture.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::FlatFrame;
using testing::PatternFrame;
using testing::TempDir;

// Runs aviedit-cli in `dir` with `arguments` and gives its exit status.
int RunCli(const TempDir& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" AVIEDIT_CLI_PATH "' --quiet colour-key " + arguments +
                              " 2>stderr.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ColourKeyCli, KeysFrameThreeWithTheWindowsDefaults) {
  TempDir dir;
  FrameBuffer frame3 = FlatFrame(8, 4, 0, 0, 0);
  frame3.pixel(1, 1)[1] = 200;
  testing::WriteVideo(
      dir / "v.avi", {PatternFrame(8, 4, 1), PatternFrame(8, 4, 2), PatternFrame(8, 4, 3), frame3});
  testing::WriteVideo(dir / "short.avi", {frame3, frame3, frame3});
  const FrameBuffer picture = PatternFrame(8, 4, 5);
  testing::WriteAll(dir / "p.bmp", testing::BmpBytes(picture));

  // The default key is black and the default output "out.bmp".
  ASSERT_EQ(RunCli(dir, "v.avi p.bmp"), 0);
  FrameBuffer expected = picture;
  std::copy_n(frame3.pixel(1, 1), 3, expected.pixel(1, 1));
  EXPECT_EQ(ReadBmpPicture(dir / "out.bmp").pixels, expected);

  // --key is red, green, blue: the green pixel alone is replaced.
  ASSERT_EQ(RunCli(dir, "v.avi p.bmp --key 0,200,0 -o green.bmp"), 0);
  expected = frame3;
  std::copy_n(picture.pixel(1, 1), 3, expected.pixel(1, 1));
  EXPECT_EQ(ReadBmpPicture(dir / "green.bmp").pixels, expected);

  struct Failure {
    const char* arguments;
    int status;
  } failures[] = {
      {"short.avi p.bmp -o x.bmp", 1},            // fewer than four frames
      {"v.avi p.bmp --key 0,256,0 -o x.bmp", 2},  // not a colour
      {"v.avi p.bmp --key 1,2 -o x.bmp", 2},
      {"v.avi -o x.bmp", 2},  // no picture
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.arguments);
    EXPECT_EQ(RunCli(dir, f.arguments), f.status);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bmp"));
  }
}

}  // namespace
}  // namespace aviedit
