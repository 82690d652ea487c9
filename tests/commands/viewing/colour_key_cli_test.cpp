#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/bmp_picture.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::FlatFrame;
using testing::PatternFrame;
using testing::TempDir;

// Runs aviedit-cli --quiet colour-key with `arguments` in `dir`; gives its exit status.
int ColourKeyCli(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{"--quiet", "colour-key"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return testing::RunCli(args, dir.path().string()).status;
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
  ASSERT_EQ(ColourKeyCli(dir, {"v.avi", "p.bmp"}), 0);
  FrameBuffer expected = picture;
  std::copy_n(frame3.pixel(1, 1), 3, expected.pixel(1, 1));
  EXPECT_EQ(ReadBmpPicture(dir / "out.bmp").pixels, expected);

  // --key is red, green, blue: the green pixel alone is replaced.
  ASSERT_EQ(ColourKeyCli(dir, {"v.avi", "p.bmp", "--key", "0,200,0", "-o", "green.bmp"}), 0);
  expected = frame3;
  std::copy_n(picture.pixel(1, 1), 3, expected.pixel(1, 1));
  EXPECT_EQ(ReadBmpPicture(dir / "green.bmp").pixels, expected);

  struct Failure {
    std::vector<std::string> arguments;
    int status;
  } failures[] = {
      {{"short.avi", "p.bmp", "-o", "x.bmp"}, 1},                  // fewer than four frames
      {{"v.avi", "p.bmp", "--key", "0,256,0", "-o", "x.bmp"}, 2},  // not a colour
      {{"v.avi", "p.bmp", "--key", "1,2", "-o", "x.bmp"}, 2},
      {{"v.avi", "-o", "x.bmp"}, 2},  // no picture
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.arguments.front() + " " + f.arguments.at(1));
    EXPECT_EQ(ColourKeyCli(dir, f.arguments), f.status);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bmp"));
  }
}

}  // namespace
}  // namespace aviedit
