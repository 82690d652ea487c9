// aviedit-cli's numbers: one rule for every numeric option and argument, the window's (a
// sign, decimal digits or "$" and hexadecimal digits, within the 32-bit range) with "0x" as
// well; anything else is a usage error that names the option.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;

// The frame that a plain decimal number picks, and the spellings that must pick the same.
TEST(NumberOptions, EverySpellingOfANumberMeansWhatTheWindowReadsFromIt) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 20);
  struct Case {
    const char* given;
    int frame;
  };
  const Case cases[] = {
      {"010", 10}, {"0x10", 16}, {"0X0a", 10}, {"$10", 16}, {"$a", 10},
      {"-0", 0},   {"+5", 5},    {"007", 7},   {"+0x3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string expected = "d" + std::to_string(c.frame) + ".bmp";
    ASSERT_EQ(
        RunCli({"frame", "v.avi", std::to_string(c.frame), "-o", expected}, dir.path()).status, 0);
    const CliResult r = RunCli({"frame", "v.avi", c.given, "-o", "given.bmp"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::ReadAll(dir / "given.bmp"), testing::ReadAll(dir / expected));

    // A frame range changes the frames it names and no other.
    testing::WritePatternVideo(dir / "e.avi", 8, 4, 20);
    const std::vector<FrameBuffer> before = testing::ReadAllFrames(dir / "e.avi");
    const CliResult e = RunCli(
        {"--quiet", "effect", "edges", "e.avi", "--start", c.given, "--end", c.given}, dir.path());
    ASSERT_EQ(e.status, 0) << e.err;
    const std::vector<FrameBuffer> after = testing::ReadAllFrames(dir / "e.avi");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
      EXPECT_EQ(after[k] == before[k], static_cast<int>(k) != c.frame) << "frame " << k;
    }
  }
}

TEST(NumberOptions, WhatIsNoWholeNumberIsAUsageErrorNamingTheOption) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 3);
  testing::WriteAll(dir / "p.bmp", testing::BmpBytes(testing::PatternFrame(4, 4)));
  testing::WriteAll(dir / "s.txt", {'{', '0', '}', '{', '1', '}', 'a', '\n'});
  // Each numeric option with the arguments its command needs besides it.
  struct Option {
    std::vector<std::string> command;
    std::string option;  // empty for the frame number, an argument
  };
  const Option options[] = {
      {{"frame", "v.avi"}, ""},
      {{"split", "v.avi"}, "--at"},
      {{"effect", "blur", "v.avi"}, "--start"},
      {{"effect", "gray", "v.avi"}, "--end"},
      {{"effect", "blur", "v.avi"}, "--radius"},
      {{"effect", "rotate", "v.avi"}, "--degrees"},
      {{"picture", "gray", "p.bmp"}, "--seconds"},
      {{"picture", "hue", "p.bmp"}, "--amount"},
      {{"picture", "edges", "p.bmp"}, "--start"},
      {{"picture", "edges", "p.bmp"}, "--end"},
      {{"picture", "rotate", "p.bmp"}, "--turns"},
      {{"picture", "blur", "p.bmp"}, "--radius"},
      {{"resize", "v.avi"}, "--width"},
      {{"resize", "v.avi"}, "--height"},
      {{"transition", "blend", "v.avi", "v.avi"}, "--length"},
      {{"caption", "v.avi", "--text", "a", "--y", "0"}, "--x"},
      {{"caption", "v.avi", "--text", "a", "--x", "0"}, "--y"},
      {{"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0"}, "--seconds"},
      {{"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0"}, "--size"},
      {{"subtitles", "v.avi", "s.txt"}, "--seconds"},
      {{"subtitles", "v.avi", "s.txt"}, "--size"},
  };
  const char* const wrong[] = {"",   " ",          "1e3",  "2147483648", "-2147483649",
                               "0x", "$",          "0x1g", "1.5",        "99999999999999999999",
                               "1 ", "$100000000", "0b1"};
  for (const Option& o : options) {
    for (const char* value : wrong) {
      std::vector<std::string> args = o.command;
      if (!o.option.empty()) args.push_back(o.option);
      if (o.option.empty()) args.push_back("--");
      args.push_back(value);
      std::string line;
      for (const std::string& a : args) line += a + " ";
      SCOPED_TRACE(line);
      const CliResult r = RunCli(args, dir.path());
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find((o.option.empty() ? "N" : o.option) + ": '" + value + "'"),
                std::string::npos)
          << r.err;
    }
  }
  // A usage error writes nothing.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3u);
}

// The ends of the range are numbers; a step past them is not.
TEST(NumberOptions, TheEndsOfTheRangeAreTaken) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 3);
  for (const char* value : {"2147483647", "$7FFFFFFF", "0x7fffffff", "-2147483648", "-$80000000"}) {
    SCOPED_TRACE(value);
    const CliResult r = RunCli({"frame", "v.avi", "--", value}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;  // read, and not in the video
    EXPECT_NE(r.err.find("is not in the video"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace aviedit
