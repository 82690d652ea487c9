// aviedit-cli killed (SIGKILL) at random moments of a join and a split, many times: the
// outputs are the old ones or the new ones, never a mix, and the next run that writes in
// the folder finishes an interrupted pair and removes the temporaries the killed one left.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

namespace fs = std::filesystem;
using Frames = std::vector<FrameBuffer>;
using testing::CliResult;
using testing::RunCli;
using testing::TempDir;

constexpr int kRuns = 40;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// "old", "new", "missing" or "other" for the video at `path`, told by its frames (the
// header carries the time of writing).
std::string Kind(const std::string& path, const Frames& old_frames, const Frames& new_frames) {
  if (!fs::exists(path)) return "missing";
  try {
    const Frames now = testing::ReadAllFrames(path);
    if (now == old_frames) return "old";
    if (now == new_frames) return "new";
  } catch (const std::exception&) {
  }
  return "other";
}

// How long one uninterrupted run takes, in microseconds.
long RunTime(const std::vector<std::string>& args, const std::string& cwd) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunCli(args, cwd).status, 0);
  return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count());
}

// Runs `args` in `cwd` and kills it after a random part of `span` microseconds; true when
// the kill came before the end.
bool RunAndKill(const std::vector<std::string>& args, const std::string& cwd, long span,
                std::mt19937& random) {
  const long delay = std::uniform_int_distribution<long>(0, span)(random);
  const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
  const CliResult r = testing::RunCliAndSignal(
      args, cwd, SIGKILL, [&] { return std::chrono::steady_clock::now() >= at; });
  return r.signal == SIGKILL;
}

class Killed : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePatternVideo(inputs / "old.avi", 64, 48, 100, 0);
    testing::WritePatternVideo(inputs / "new.avi", 64, 48, 120, 7);
  }
  // Runs `args` and keeps what it wrote to `names` (in work/) as the files of one outcome.
  std::vector<Frames> Outcome(const std::vector<std::string>& args,
                              const std::vector<std::string>& names) {
    EXPECT_EQ(RunCli(args, work.path().string()).status, 0);
    std::vector<Frames> files;
    for (const std::string& name : names) files.push_back(testing::ReadAllFrames(work / name));
    return files;
  }
  // The run after a kill: any output made in work/ finishes what the killed one left.
  void NextRun() {
    ASSERT_EQ(
        RunCli({"frame", inputs / "old.avi", "0", "-o", "probe.bmp"}, work.path().string()).status,
        0);
    fs::remove(work / "probe.bmp");
  }

  TempDir inputs, work;
  std::mt19937 random{20261222};
};

TEST_F(Killed, ASplitLeavesBothPartsOldOrBothNew) {
  const std::vector<std::string> parts{"output1.avi", "output2.avi"};
  const std::vector<std::string> split_new{"-q", "split", inputs / "new.avi"};
  const std::vector<Frames> news = Outcome(split_new, parts);
  const std::vector<Frames> olds = Outcome({"-q", "split", inputs / "old.avi"}, parts);
  const long span = RunTime(split_new, work.path().string()) * 13 / 10;
  Outcome({"-q", "split", inputs / "old.avi"}, parts);

  int killed = 0, left_old = 0, left_new = 0, left_pending = 0, left_temporaries = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    killed += RunAndKill(split_new, work.path().string(), span, random);
    const std::string first = Kind(work / parts[0], olds[0], news[0]);
    const std::string second = Kind(work / parts[1], olds[1], news[1]);
    const std::set<std::string> names = Names(work.path());
    bool pending = false, temporaries = false;
    for (const std::string& name : names) {
      const bool record = name.rfind(".aviedit-pending-", 0) == 0 &&
                          name.find_first_not_of("0123456789", 17) == std::string::npos;
      pending |= record;
      temporaries |= !record && name.find(".aviedit-") != std::string::npos;
    }
    if (pending) {
      ++left_pending;
    } else {
      EXPECT_EQ(first, second) << "the parts were put in place one without the other";
      EXPECT_TRUE(first == "old" || first == "new") << first;
      (first == "new" ? left_new : left_old) += 1;
    }
    left_temporaries += temporaries;

    NextRun();
    EXPECT_EQ(Names(work.path()), std::set<std::string>(parts.begin(), parts.end()));
    const std::string after = Kind(work / parts[0], olds[0], news[0]);
    EXPECT_EQ(Kind(work / parts[1], olds[1], news[1]), after);
    if (pending) {
      EXPECT_EQ(after, "new");
    }
    Outcome({"-q", "split", inputs / "old.avi"}, parts);  // the old parts again
  }
  std::cout << "split: " << kRuns << " runs, " << killed << " killed before the end; left "
            << left_old << " old, " << left_new << " new, " << left_pending
            << " with the renames pending (finished new by the next run); temporaries in "
            << left_temporaries << ", all removed by the next run\n";
}

TEST_F(Killed, AJoinLeavesTheOldOutputOrTheNew) {
  const std::vector<std::string> join_new{"-q", "join", inputs / "new.avi", inputs / "new.avi",
                                          "-o", "j.avi"};
  const Frames new_frames = Outcome(join_new, {"j.avi"})[0];
  const long span = RunTime(join_new, work.path().string()) * 13 / 10;
  const std::vector<std::string> join_old{"-q", "join", inputs / "old.avi", inputs / "old.avi",
                                          "-o", "j.avi"};
  const Frames old_frames = Outcome(join_old, {"j.avi"})[0];

  int killed = 0, left_old = 0, left_new = 0, left_temporaries = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    killed += RunAndKill(join_new, work.path().string(), span, random);
    const std::string kind = Kind(work / "j.avi", old_frames, new_frames);
    EXPECT_TRUE(kind == "old" || kind == "new") << kind;
    (kind == "new" ? left_new : left_old) += 1;
    left_temporaries += Names(work.path()).size() > 1;
    NextRun();
    EXPECT_EQ(Names(work.path()), std::set<std::string>{"j.avi"});
    Outcome(join_old, {"j.avi"});
  }
  std::cout << "join: " << kRuns << " runs, " << killed << " killed before the end; left "
            << left_old << " old, " << left_new << " new; temporaries in " << left_temporaries
            << ", all removed by the next run\n";
}

TEST_F(Killed, OnlyTheTemporariesOfEndedWritersAreRemoved) {
  // A process that has ended (and been waited for) and this one, still running.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child), alive = std::to_string(::getpid());
  const std::set<std::string> kept{"a.avi.aviedit-" + alive + "-Ab12Cd", "a.avi.aviedit-x",
                                   "notes.aviedit-" + gone + "-toolong", "probe.bmp"};
  for (const std::string& name : kept) testing::WriteAll(work / name, {1});
  testing::WriteAll(work / ("a.avi.aviedit-" + gone + "-Ab12Cd"), {1});
  testing::WriteAll(work / ("output1.avi.aviedit-" + gone + "-zzzzzz"), {1});
  ASSERT_EQ(
      RunCli({"frame", inputs / "old.avi", "0", "-o", "probe.bmp"}, work.path().string()).status,
      0);
  EXPECT_EQ(Names(work.path()), kept);
}

}  // namespace
}  // namespace aviedit
