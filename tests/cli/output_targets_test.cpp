// Where aviedit-cli's outputs land: a symbolic link's final target (the link stays), a
// target that is no regular file written straight into it, "-" for standard output, a
// read-only target refused unless --force; and nothing made anywhere but the target's folder.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::CliResult;
using testing::RunCli;
using testing::ShellQuote;
using testing::TempDir;
using testing::WithoutTimeOfDay;

// Every entry under `dir`, as "name" or "sub/name", links listed as links ("name -> to").
std::set<std::string> Tree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) name += " -> " + fs::read_symlink(e.path()).string();
    names.insert(name);
  }
  return names;
}

class OutputTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePatternVideo(inputs / "v.avi", 6, 4, 5);
    ASSERT_EQ(RunCli({"frame", inputs / "v.avi", "2", "-o", "expected.bmp"}, inputs.path().string())
                  .status,
              0);
    expected = testing::ReadAll(inputs / "expected.bmp");
    ASSERT_FALSE(expected.empty());
  }

  // `frame v.avi 2 -o output`, run in work/, with `more` options in front.
  CliResult Frame(const std::string& output, std::vector<std::string> more = {}) {
    std::vector<std::string> args = std::move(more);
    args.insert(args.end(), {"frame", inputs / "v.avi", "2", "-o", output});
    return RunCli(args, work.path().string());
  }

  TempDir inputs, work, elsewhere;
  Bytes expected;
  const Bytes old_bytes{'o', 'l', 'd', '\n'};
};

TEST_F(OutputTargets, ALinkIsFollowedToItsFinalTargetAndStaysALink) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    bool target_exists;
    std::string target;  // the file written, under work/
  };
  const Case cases[] = {
      {"to a file", {{"link.bmp", "real.bmp"}}, true, "real.bmp"},
      {"dangling", {{"link.bmp", "real.bmp"}}, false, "real.bmp"},
      {"chained", {{"link.bmp", "hop.bmp"}, {"hop.bmp", "sub/real.bmp"}}, true, "sub/real.bmp"},
      {"chained, dangling",
       {{"link.bmp", "hop.bmp"}, {"hop.bmp", "sub/real.bmp"}},
       false,
       "sub/real.bmp"},
      {"into a folder of its own", {{"sub/link.bmp", "../real.bmp"}}, true, "real.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(work.path())) fs::remove_all(e.path());
    fs::create_directory(work / "sub");
    for (const auto& [link, to] : c.links) fs::create_symlink(to, work / link);
    if (c.target_exists) testing::WriteAll(work / c.target, old_bytes);
    std::set<std::string> before = Tree(work.path());
    before.insert(c.target);

    const CliResult r = Frame(c.links.front().first);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::ReadAll(work / c.target), expected);
    EXPECT_EQ(Tree(work.path()), before) << "only the final target may change";
  }
}

TEST_F(OutputTargets, ALinkToAnotherFolderWritesThereAndNowhereElse) {
  fs::create_symlink(elsewhere / "far.bmp", work / "link.bmp");
  const CliResult r = Frame("link.bmp");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::ReadAll(elsewhere / "far.bmp"), expected);
  EXPECT_EQ(Tree(elsewhere.path()), std::set<std::string>{"far.bmp"});
  EXPECT_EQ(Tree(work.path()), std::set<std::string>{"link.bmp -> " + (elsewhere / "far.bmp")});
}

TEST_F(OutputTargets, WhatIsNoRegularFileIsWrittenStraightIntoIt) {
  // A FIFO with a reader: the reader gets the whole picture, the FIFO stays a FIFO.
  ASSERT_EQ(::mkfifo((work / "out.fifo").c_str(), 0644), 0);
  std::string read;
  std::thread reader([&] { read = testing::RunCommand("cat " + ShellQuote(work / "out.fifo")); });
  const CliResult r = Frame("out.fifo");
  reader.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Bytes(read.begin(), read.end()), expected);
  struct stat info {};
  ASSERT_EQ(::lstat((work / "out.fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // /dev/null takes it and stays what it is.
  EXPECT_EQ(Frame("/dev/null").status, 0);
  ASSERT_EQ(::lstat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(Tree(work.path()), std::set<std::string>{"out.fifo"});
}

TEST_F(OutputTargets, DashIsStandardOutput) {
  // Standard output is a file here: "-" and /dev/stdout both fill it.
  for (const std::string name : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    const CliResult r = Frame(name);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), expected);
    EXPECT_TRUE(Tree(work.path()).empty());
  }
  // Through a pipe, a whole video that ffprobe reads, and a picture that ffmpeg decodes.
  int status = -1;
  const std::string cli = ShellQuote(AVIEDIT_CLI_PATH);
  const std::string frames = testing::RunCommand(
      cli + " -q join " + ShellQuote(inputs / "v.avi") + " " + ShellQuote(inputs / "v.avi") +
          " -o - | ffprobe -v error -count_frames -show_entries stream=nb_read_frames,width "
          "-of csv=p=0 -",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frames, "6,10\n");
  const std::string picture = testing::RunCommand(
      cli + " frame " + ShellQuote(inputs / "v.avi") + " 2 -o - | cat", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Bytes(picture.begin(), picture.end()), expected);
}

TEST_F(OutputTargets, StandardOutputInAFileIsWrittenThroughTheShellsDescriptor) {
  const std::string cli = ShellQuote(AVIEDIT_CLI_PATH);
  const std::string video = ShellQuote(inputs / "v.avi");
  ASSERT_EQ(RunCli({"-q", "join", inputs / "v.avi", inputs / "v.avi", "-o", inputs / "j.avi"},
                   work.path().string())
                .status,
            0);
  const Bytes joined = testing::ReadAll(inputs / "j.avi");
  const auto in_work = [&](const std::string& command) {
    int status = -1;
    testing::RunCommand("cd " + ShellQuote(work.path().string()) + " && " + command, &status);
    return status;
  };
  const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  const auto joined_after = [&](Bytes front) {
    front.insert(front.end(), joined.begin(), joined.end());
    return front;
  };

  // "> out.avi": the file the shell opened is the one filled (a hard link to it sees the
  // video), and no temporary or other name appears beside it.
  testing::WriteAll(work / "out.avi", old_bytes);
  ASSERT_EQ(::link((work / "out.avi").c_str(), (work / "same.avi").c_str()), 0);
  EXPECT_EQ(in_work(cli + " -q join " + video + " " + video + " -o - > out.avi"), 0);
  EXPECT_EQ(WithoutTimeOfDay(testing::ReadAll(work / "same.avi")), WithoutTimeOfDay(joined));
  EXPECT_EQ(Tree(work.path()), (std::set<std::string>{"out.avi", "same.avi"}));
  EXPECT_EQ(testing::FfprobeFrameCount(work / "same.avi"), 10);

  struct Case {
    const char* name;
    std::string command;  // run in work/, writing "out"
    Bytes before;         // "out" before the command
    Bytes after;          // and after it
  };
  const std::string join = cli + " -q join " + video + " " + video + " -o -";
  const Case cases[] = {
      // What the shell writes before and after lands on both sides of the video.
      {"grouped", "{ printf head; " + join + "; printf tail; } > out", old_bytes,
       [&] {
         Bytes b = joined_after(text("head"));
         b.insert(b.end(), {'t', 'a', 'i', 'l'});
         return b;
       }()},
      // ">>" appends the video to what the file held.
      {"appended", join + " >> out", old_bytes, joined_after(old_bytes)},
      {"appended twice", "{ " + join + "; " + join + "; } >> out", text("x"),
       joined_after(joined_after(text("x")))},
      // "1<>" writes from the start and cuts off what lay behind.
      {"read-write", join + " 1<> out", Bytes(20000, 'z'), joined},
      // A refused command leaves what the shell wrote before it.
      {"refused", "{ printf head; " + cli + " -q frame " + video + " 99 -o -; } > out", old_bytes,
       text("head")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteAll(work / "out", c.before);
    in_work(c.command);
    EXPECT_EQ(WithoutTimeOfDay(testing::ReadAll(work / "out")), WithoutTimeOfDay(c.after));
    EXPECT_EQ(Tree(work.path()), (std::set<std::string>{"out", "out.avi", "same.avi"}));
  }
}

TEST_F(OutputTargets, AReadOnlyTargetIsRefusedUnlessForced) {
  testing::WriteAll(work / "out.bmp", old_bytes);
  fs::create_symlink("out.bmp", work / "link.bmp");
  ASSERT_EQ(::chmod((work / "out.bmp").c_str(), 0444), 0);
  for (const std::string name : {"out.bmp", "link.bmp"}) {
    SCOPED_TRACE(name);
    const CliResult r = Frame(name);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File access denied: " + name), std::string::npos) << r.err;
    EXPECT_EQ(testing::ReadAll(work / "out.bmp"), old_bytes);
  }
  EXPECT_EQ(Tree(work.path()), (std::set<std::string>{"link.bmp -> out.bmp", "out.bmp"}));
  testing::WriteAll(work / "out.bmp", old_bytes);  // as the superuser may
  ASSERT_EQ(::chmod((work / "out.bmp").c_str(), 0444), 0);
  const CliResult forced = Frame("link.bmp", {"--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(testing::ReadAll(work / "out.bmp"), expected);
  EXPECT_EQ(fs::status(work / "out.bmp").permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_EQ(Tree(work.path()), (std::set<std::string>{"link.bmp -> out.bmp", "out.bmp"}));

  // --force after the subcommand works as well.
  testing::WriteAll(work / "out.bmp", old_bytes);
  ASSERT_EQ(::chmod((work / "out.bmp").c_str(), 0444), 0);
  const CliResult r =
      RunCli({"frame", inputs / "v.avi", "2", "-o", "out.bmp", "--force"}, work.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::ReadAll(work / "out.bmp"), expected);
}

TEST_F(OutputTargets, AReadOnlyFolderIsRefusedAndKeepsNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  fs::create_directory(work / "locked");
  ASSERT_EQ(::chmod((work / "locked").c_str(), 0555), 0);
  const CliResult r = Frame("locked/out.bmp");
  ::chmod((work / "locked").c_str(), 0755);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File access denied: locked/out.bmp"), std::string::npos) << r.err;
  EXPECT_EQ(Tree(work.path()), std::set<std::string>{"locked"});
}

}  // namespace
}  // namespace aviedit
