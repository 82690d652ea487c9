// aviedit-cli's in-place effects with their journal, run as a separate program: undo, an
// interrupt that puts the video back, --no-undo, two aviedits on one video, and SIGKILL at
// random moments of an effect, many times, with the next command on the video rolling back
// what the kill left.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/rollback_journal.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using ::testing::HasSubstr;
using testing::ReadAll;
using testing::RunCli;
using testing::TempDir;

class EffectJournalCli : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePatternVideo(dir / "v.avi", 64, 48, 60);
    original = ReadAll(dir / "v.avi");
  }
  CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.path().string()); }

  TempDir dir;
  std::vector<std::uint8_t> original;
};

TEST_F(EffectJournalCli, UndoTakesBackTheLastEffectOnly) {
  ASSERT_EQ(Run({"-q", "effect", "gray", "v.avi", "--start", "0", "--end", "9"}).status, 0);
  const std::vector<std::uint8_t> gray = ReadAll(dir / "v.avi");
  ASSERT_EQ(Run({"-q", "effect", "rotate", "v.avi", "--start", "5", "--end", "40"}).status, 0);
  EXPECT_EQ(Run({"undo", "v.avi"}).status, 0);
  EXPECT_EQ(ReadAll(dir / "v.avi"), gray);
  const CliResult again = Run({"undo", "v.avi"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "aviedit-cli: The video has no change to take back: v.avi\n");
  EXPECT_EQ(Run({"undo"}).status, 2);
}

TEST_F(EffectJournalCli, NoUndoSavesNoJournalAndDropsTheOlderOne) {
  ASSERT_EQ(Run({"-q", "effect", "gray", "v.avi", "--end", "9"}).status, 0);
  EXPECT_TRUE(fs::exists(JournalPath(dir / "v.avi")));
  ASSERT_EQ(Run({"-q", "effect", "blur", "v.avi", "--end", "9", "--no-undo"}).status, 0);
  EXPECT_FALSE(fs::exists(JournalPath(dir / "v.avi")));
  EXPECT_EQ(Run({"undo", "v.avi"}).status, 1);
}

TEST_F(EffectJournalCli, AnInterruptPutsTheVideoBackAndExits130) {
  testing::WritePatternVideo(dir / "big.avi", 320, 240, 400);
  const std::vector<std::uint8_t> before = ReadAll(dir / "big.avi");
  const std::string journal = JournalPath(dir / "big.avi");
  const CliResult r = testing::RunCliAndSignal(
      {"-q", "effect", "blur", "big.avi", "--start", "0", "--end", "399", "--radius", "6"},
      dir.path().string(), SIGINT,
      [&] { return fs::exists(journal) && fs::file_size(journal) > 0; });
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "aviedit-cli: stopped; the video is unchanged (big.avi)\n");
  EXPECT_EQ(ReadAll(dir / "big.avi"), before);
  EXPECT_FALSE(fs::exists(journal));
}

// One aviedit changes the video (holding its lock as a change does); a second change and a
// join that reads it are refused at once, naming the file, and change nothing.
TEST_F(EffectJournalCli, ASecondAvieditIsRefusedWhileAChangeRuns) {
  const std::vector<std::uint8_t> before = ReadAll(dir / "v.avi");
  {
    const AviReader change(dir / "v.avi", BinaryFile::Mode::kReadWrite);
    const CliResult effect = Run({"-q", "effect", "gray", "v.avi", "--end", "9"});
    EXPECT_EQ(effect.status, 1);
    EXPECT_EQ(effect.err,
              "aviedit-cli: The video is being changed by another aviedit; try again once it is "
              "done: v.avi\n");
    const CliResult join = Run({"-q", "join", "v.avi", "v.avi", "-o", "j.avi"});
    EXPECT_EQ(join.status, 1);
    EXPECT_THAT(join.err, HasSubstr("is being changed by another aviedit"));
    EXPECT_FALSE(fs::exists(dir / "j.avi"));
  }
  EXPECT_EQ(ReadAll(dir / "v.avi"), before);
  {
    const AviReader reader(dir / "v.avi");
    EXPECT_THAT(Run({"-q", "effect", "gray", "v.avi", "--end", "9"}).err,
                HasSubstr("is being read by another aviedit"));
  }
  EXPECT_EQ(Run({"-q", "effect", "gray", "v.avi", "--end", "9"}).status, 0);
}

// Two effects started on one video at once, many times: both applied one after the other,
// or one of them refused with the lock's message; never a lost update or a torn frame.
TEST_F(EffectJournalCli, TwoEffectsAtOnceAreAppliedInTurnOrOneIsRefused) {
  testing::WritePatternVideo(dir / "c.avi", 160, 120, 80);
  const std::vector<std::uint8_t> start = ReadAll(dir / "c.avi");
  // A blur and a turn, which give other bytes in either order.
  const std::vector<std::string> blur{"-q", "effect", "blur", "c.avi",    "--start",
                                      "0",  "--end",  "79",   "--radius", "2"};
  const std::vector<std::string> turn{"-q", "effect", "rotate", "c.avi",     "--start",
                                      "20", "--end",  "60",     "--degrees", "40"};
  // Every outcome allowed: one of the two alone, or both in either order.
  const auto outcome = [&](const std::vector<std::vector<std::string>>& runs) {
    testing::WriteAll(dir / "c.avi", start);
    for (const auto& run : runs) EXPECT_EQ(Run(run).status, 0);
    return ReadAll(dir / "c.avi");
  };
  const std::vector<std::vector<std::uint8_t>> allowed = {
      outcome({blur}), outcome({turn}), outcome({blur, turn}), outcome({turn, blur})};
  ASSERT_NE(allowed[2], allowed[3]);  // the order shows
  int both = 0, refused = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::WriteAll(dir / "c.avi", start);
    fs::remove(JournalPath(dir / "c.avi"));
    testing::CliRun first(round % 2 ? blur : turn, dir.path().string());
    testing::CliRun second(round % 2 ? turn : blur, dir.path().string());
    const CliResult a = first.Wait(), b = second.Wait();
    for (const CliResult* r : {&a, &b}) {
      if (r->status != 0) {
        EXPECT_EQ(r->status, 1);
        EXPECT_THAT(r->err, HasSubstr("by another aviedit; try again once it is done: c.avi"));
      }
    }
    (a.status == 0 && b.status == 0 ? both : refused) += 1;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), ReadAll(dir / "c.avi")), allowed.end());
  }
  std::cout << "two effects at once: 12 rounds, " << both << " with both applied in turn, "
            << refused << " with one refused\n";
}

// A join started while an effect rewrites its input is refused, or (when the effect was done
// first) reads the whole new frames; it never mixes old and new.
TEST_F(EffectJournalCli, AJoinDuringAnEffectIsRefusedOrReadsTheWholeResult) {
  testing::WritePatternVideo(dir / "e.avi", 320, 240, 150);
  const std::vector<std::uint8_t> start = ReadAll(dir / "e.avi");
  const std::vector<std::string> blur{"-q", "effect", "blur", "e.avi",    "--start",
                                      "0",  "--end",  "149",  "--radius", "4"};
  ASSERT_EQ(Run(blur).status, 0);
  const std::vector<FrameBuffer> blurred = testing::ReadAllFrames(dir / "e.avi");
  int refused = 0, whole = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::WriteAll(dir / "e.avi", start);
    fs::remove(JournalPath(dir / "e.avi"));
    fs::remove(dir / "j.avi");
    testing::CliRun effect(blur, dir.path().string());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(JournalPath(dir / "e.avi")) && effect.running() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const CliResult join = Run({"-q", "join", "e.avi", "e.avi", "-o", "j.avi"});
    EXPECT_EQ(effect.Wait().status, 0);
    if (join.status != 0) {
      ++refused;
      EXPECT_THAT(join.err, HasSubstr("is being changed by another aviedit"));
      EXPECT_FALSE(fs::exists(dir / "j.avi"));
    } else {
      ++whole;
      std::vector<FrameBuffer> twice = blurred;
      twice.insert(twice.end(), blurred.begin(), blurred.end());
      EXPECT_EQ(testing::ReadAllFrames(dir / "j.avi"), twice);
    }
  }
  std::cout << "join during an effect: 5 rounds, " << refused << " refused, " << whole
            << " reading the whole result\n";
}

// "old", "new" or "mixed" for the video's bytes.
std::string Kind(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& old_bytes,
                 const std::vector<std::uint8_t>& new_bytes) {
  if (now == old_bytes) return "old";
  if (now == new_bytes) return "new";
  return "mixed";
}

TEST_F(EffectJournalCli, AKilledEffectIsRolledBackByTheNextCommandOrKeptWhole) {
  // AVIEDIT_EFFECT_KILL_RUNS asks for a longer run by hand.
  const char* asked = std::getenv("AVIEDIT_EFFECT_KILL_RUNS");
  const int kRuns = asked ? std::max(1, std::atoi(asked)) : 40;
  testing::WritePatternVideo(dir / "k.avi", 160, 120, 120);
  const std::vector<std::uint8_t> old_bytes = ReadAll(dir / "k.avi");
  const std::vector<std::string> effect{"-q", "effect", "rotate", "k.avi",     "--start",
                                        "0",  "--end",  "119",    "--degrees", "33"};
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(effect).status, 0);
  const long span = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - started)
                                          .count()) *
                    12 / 10;
  const std::vector<std::uint8_t> new_bytes = ReadAll(dir / "k.avi");
  std::mt19937 random(20261222);
  int killed = 0, interrupted = 0, rolled_back = 0, left_old = 0, left_new = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    testing::WriteAll(dir / "k.avi", old_bytes);
    fs::remove(JournalPath(dir / "k.avi"));
    const long delay = std::uniform_int_distribution<long>(0, span)(random);
    const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
    const CliResult r = testing::RunCliAndSignal(effect, dir.path().string(), SIGKILL, [&] {
      return std::chrono::steady_clock::now() >= at;
    });
    killed += r.signal == SIGKILL;
    const std::string left = Kind(ReadAll(dir / "k.avi"), old_bytes, new_bytes);
    interrupted += left == "mixed";
    // Any command on the video first rolls back what the kill left.
    const CliResult info = Run({"info", "k.avi"});
    EXPECT_EQ(info.status, 0) << info.err;
    rolled_back += info.err.find("put back as it was") != std::string::npos;
    const std::string after = Kind(ReadAll(dir / "k.avi"), old_bytes, new_bytes);
    EXPECT_TRUE(after == "old" || after == "new") << after;
    (after == "new" ? left_new : left_old) += 1;
    // A complete journal stays as the undo record; an unfinished one is gone.
    if (after == "new") {
      EXPECT_EQ(Run({"undo", "k.avi"}).status, 0);
      EXPECT_EQ(ReadAll(dir / "k.avi"), old_bytes);
    }
    EXPECT_FALSE(fs::exists(JournalPath(dir / "k.avi")));
  }
  std::cout << "effect: " << kRuns << " runs, " << killed << " killed before the end, "
            << interrupted << " of them with frames half changed; " << rolled_back
            << " rolled back by the next command; left " << left_old << " old, " << left_new
            << " new, 0 mixed\n";
}

}  // namespace
}  // namespace aviedit
