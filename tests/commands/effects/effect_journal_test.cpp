// The in-place effects' journal: a stop or a failure part-way puts the video back byte for
// byte, a completed effect leaves an undo record that takes it back, and a change without
// undo drops the older record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "commands/effects/frame_effects.h"
#include "formats/errors.h"
#include "formats/rollback_journal.h"
#include "support/fixtures.h"
#include "support/stop_after.h"

namespace aviedit::effects {
namespace {

using testing::ReadAll;
using testing::TempDir;

constexpr int kFrames = 12;

FrameEffectParams Params(const std::string& video, FrameEffect effect, int start, int end) {
  FrameEffectParams params;
  params.effect = effect;
  params.video = video;
  params.start = start;
  params.end = end;
  params.radius = 2;
  params.degrees = 30;
  return params;
}

void RunEffect(FrameEffectParams params, Reporter& reporter, const FrameWrite& write = {}) {
  ApplyFrameEffect(OpenFrameEffectInputs(std::move(params)), reporter, write);
}

const FrameEffect kEffects[] = {FrameEffect::kEdges, FrameEffect::kBlur, FrameEffect::kGray,
                                FrameEffect::kRotate};

TEST(EffectJournal, EachEffectIsTakenBackToTheSameBytes) {
  for (const FrameEffect effect : kEffects) {
    SCOPED_TRACE(static_cast<int>(effect));
    TempDir dir;
    testing::WritePatternVideo(dir / "v.avi", 10, 6, kFrames);
    const std::vector<std::uint8_t> before = ReadAll(dir / "v.avi");
    RecordingReporter reporter;
    RunEffect(Params(dir / "v.avi", effect, 2, 9), reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!");
    const std::vector<std::uint8_t> changed = ReadAll(dir / "v.avi");
    ASSERT_NE(changed, before);
    const std::optional<JournalRecord> record = ReadJournal(dir / "v.avi");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, JournalState::kComplete);
    EXPECT_EQ(UndoLastChange(dir / "v.avi"), EffectDescription(Params("", effect, 2, 9)));
    EXPECT_EQ(ReadAll(dir / "v.avi"), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "v.avi")));
    EXPECT_THAT([&] { static_cast<void>(UndoLastChange(dir / "v.avi")); },
                ::testing::ThrowsMessage<Error>(::testing::StartsWith("The video has no change")));
  }
}

TEST(EffectJournal, TheDescriptionNamesTheEffectAndItsFrames) {
  EXPECT_EQ(EffectDescription(Params("", FrameEffect::kGray, 10, 100)), "Gray, frames 10\u2013100");
  EXPECT_EQ(EffectDescription(Params("", FrameEffect::kEdges, 0, 0)),
            "Edge detect, frames 0\u20130");
}

// A stop after k of the range's frames, for k at the edges of the range and in its middle.
TEST(EffectJournal, AStopAfterAnyNumberOfFramesLeavesTheVideoAsItWas) {
  const int start = 1, end = 10, count = end - start + 1;
  for (const int k : {0, 1, count / 2, count - 1}) {
    SCOPED_TRACE("stopped after " + std::to_string(k));
    TempDir dir;
    testing::WritePatternVideo(dir / "v.avi", 10, 6, kFrames);
    const std::vector<std::uint8_t> before = ReadAll(dir / "v.avi");
    std::stop_source stopped_already;
    stopped_already.request_stop();
    testing::StopAfter after_k(k);
    RecordingReporter at_once(stopped_already.get_token());
    RecordingReporter& reporter = k == 0 ? at_once : after_k;
    try {
      RunEffect(Params(dir / "v.avi", FrameEffect::kRotate, start, end), reporter);
      ADD_FAILURE() << "not stopped";
    } catch (const Cancelled& stopped) {
      EXPECT_EQ(stopped.outcome(), "the video is unchanged");
    }
    EXPECT_EQ(reporter.position(), start + k);
    EXPECT_EQ(ReadAll(dir / "v.avi"), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "v.avi")));
  }
}

// A disk that fails in the k-th frame's write, after half of its bytes are written.
TEST(EffectJournal, AWriteThatFailsPartWayLeavesTheVideoAsItWas) {
  const int start = 0, end = 7;
  for (const int k : {0, 1, 4, 7}) {
    SCOPED_TRACE("failed in write " + std::to_string(k));
    TempDir dir;
    testing::WritePatternVideo(dir / "v.avi", 10, 6, kFrames);
    const std::vector<std::uint8_t> before = ReadAll(dir / "v.avi");
    int writes = 0;
    const FrameWrite failing = [&](AviReader& video, int n, const FrameBuffer& frame) {
      if (writes++ < k) return video.WriteFrame(n, frame);
      const std::vector<std::uint8_t> half(
          video.layout().frames[static_cast<std::size_t>(n)].size / 2, 0xEE);
      video.file().Seek(video.FramePosition(n));
      video.file().Write(half);
      throw Error("Disk full: " + video.path());
    };
    RecordingReporter reporter;
    EXPECT_THAT(
        [&] {
          RunEffect(Params(dir / "v.avi", FrameEffect::kGray, start, end), reporter, failing);
        },
        ::testing::ThrowsMessage<Error>("Disk full: " + (dir / "v.avi") +
                                        "; the video is unchanged"));
    EXPECT_EQ(ReadAll(dir / "v.avi"), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "v.avi")));
  }
}

// A disk that fills while the journal is written (files may not grow past 1000 bytes): the
// effect stops before any frame changes, and leaves no journal behind.
TEST(EffectJournal, AJournalThatCannotBeWrittenWholeChangesNothingAndGoes) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 10, 6, kFrames);
  const std::vector<std::uint8_t> before = ReadAll(dir / "v.avi");
  // A thread runtime may set up a file of its own when first used (clang's does, in
  // /dev/shm): it is started here, before files may no longer grow.
  {
    testing::WritePatternVideo(dir / "warm.avi", 10, 6, kFrames);
    RecordingReporter warm;
    RunEffect(Params(dir / "warm.avi", FrameEffect::kGray, 0, 11), warm);
  }
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  RecordingReporter reporter;
  EXPECT_THAT([&] { RunEffect(Params(dir / "v.avi", FrameEffect::kGray, 0, 11), reporter); },
              ::testing::ThrowsMessage<Error>("Disk full: " + JournalPath(dir / "v.avi")));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(ReadAll(dir / "v.avi"), before);
  EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "v.avi")));
}

TEST(EffectJournal, ANewEffectReplacesTheUndoRecordAndOneWithoutUndoDropsIt) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 10, 6, kFrames);
  RecordingReporter reporter;
  RunEffect(Params(dir / "v.avi", FrameEffect::kGray, 0, 3), reporter);
  const std::vector<std::uint8_t> after_gray = ReadAll(dir / "v.avi");
  RunEffect(Params(dir / "v.avi", FrameEffect::kBlur, 2, 5), reporter);
  EXPECT_EQ(UndoLastChange(dir / "v.avi"), "Linear Filter, frames 2\u20135");
  EXPECT_EQ(ReadAll(dir / "v.avi"), after_gray);

  RunEffect(Params(dir / "v.avi", FrameEffect::kGray, 0, 3), reporter);
  FrameEffectParams no_undo = Params(dir / "v.avi", FrameEffect::kEdges, 0, 3);
  no_undo.undo = false;
  RunEffect(no_undo, reporter);
  EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "v.avi")));
}

}  // namespace
}  // namespace aviedit::effects
