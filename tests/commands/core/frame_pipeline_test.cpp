// Frames made side by side and written in order: the same frames in the same order at every
// thread count, failures and stops where one thread would meet them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "commands/core/frame_writing.h"
#include "support/stop_after.h"

namespace aviedit {
namespace {

using ::testing::ElementsAreArray;
using ::testing::ThrowsMessage;

// What one run wrote: the frames' values in the order the writer got them.
struct WrittenFrames {
  std::vector<std::int64_t> written;
  int most_at_once = 0;  // the most frames being made at the same moment
};

// Frame i is read as i, made into i * i + 1 (slower for the even frames, so that they
// finish out of order), and written; `fail_at` makes that frame's making throw.
WrittenFrames MakeAndWrite(std::int32_t first, std::int32_t count, int threads, Reporter& reporter,
                           std::int32_t fail_at = -1) {
  WrittenFrames run;
  const std::size_t slots = FrameSlots(threads);
  std::vector<std::int64_t> read(slots, -1);
  std::vector<std::int64_t> made(slots, -1);
  std::atomic<int> busy = 0;
  std::atomic<int> most = 0;
  MakeFramesInOrder(
      first, count, threads, reporter, [&](std::size_t slot, std::int32_t i) { read[slot] = i; },
      [&](std::size_t slot, std::int32_t i) {
        const int now = ++busy;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        if (i % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        --busy;
        if (i == fail_at) throw std::runtime_error("frame " + std::to_string(i));
        made[slot] = read[slot] * read[slot] + 1;
      },
      [&](std::size_t slot, std::int32_t i) {
        EXPECT_EQ(made[slot], std::int64_t{i} * i + 1) << "frame " << i;
        run.written.push_back(made[slot]);
      });
  run.most_at_once = most.load();
  return run;
}

std::vector<std::int64_t> Expected(std::int32_t first, std::int32_t count) {
  std::vector<std::int64_t> values;
  for (std::int32_t i = first; i < first + count; ++i) values.push_back(std::int64_t{i} * i + 1);
  return values;
}

TEST(MakeFramesInOrder, WritesEveryFrameOnceInOrderAtEveryThreadCount) {
  struct Case {
    std::int32_t first;
    std::int32_t count;
    int threads;
  };
  const Case cases[] = {{0, 40, 1}, {0, 40, 2}, {3, 40, 7},  {5, 1, 7},
                        {0, 3, 16}, {2, 0, 4},  {0, 100, 15}};
  for (const Case& c : cases) {
    RecordingReporter reporter;
    const WrittenFrames run = MakeAndWrite(c.first, c.count, c.threads, reporter);
    EXPECT_THAT(run.written, ElementsAreArray(Expected(c.first, c.count)))
        << c.count << " frames from " << c.first << " on " << c.threads << " threads";
    EXPECT_EQ(reporter.position(), c.count);
    EXPECT_LE(run.most_at_once, std::max(1, std::min(c.threads, c.count)));
  }
}

TEST(MakeFramesInOrder, AFailureComesOutAfterEveryFrameBeforeItIsWritten) {
  for (const int threads : {1, 2, 7}) {
    RecordingReporter reporter;
    EXPECT_THAT([&] { (void)MakeAndWrite(0, 30, threads, reporter, 11); },
                ThrowsMessage<std::runtime_error>("frame 11"))
        << threads << " threads";
    EXPECT_EQ(reporter.position(), 11) << threads << " threads";
  }
}

TEST(MakeFramesInOrder, AStopEndsTheWritingBeforeTheNextFrame) {
  for (const int threads : {1, 3, 7}) {
    testing::StopAfter reporter(5);
    WrittenFrames run;
    EXPECT_THROW(run = MakeAndWrite(0, 30, threads, reporter), Cancelled);
    EXPECT_EQ(reporter.position(), 5) << threads << " threads";
  }
}

}  // namespace
}  // namespace aviedit
