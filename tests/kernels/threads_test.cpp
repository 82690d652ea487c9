// The thread policy that every kernel call is given: a thread per share of the picture's
// bytes, at least one, at most OpenMP's limit.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstddef>

#include "kernels/threads.h"

namespace aviedit {
namespace {

// Frames made side by side each get one thread; a lone thread or a lone frame keeps the
// kernel's own policy, so its rows are shared as before.
TEST(FramePolicy, OneThreadAFrameOnlyWhenFramesRunSideBySide) {
  const struct {
    int threads;
    std::int64_t frames;
    std::size_t bytes_per_thread;
  } cases[] = {{1, 100, kPictureThreads.bytes_per_thread},
               {4, 1, kPictureThreads.bytes_per_thread},
               {4, 0, kPictureThreads.bytes_per_thread},
               {2, 2, kOneThread.bytes_per_thread},
               {7, 250, kOneThread.bytes_per_thread}};
  for (const auto& c : cases) {
    EXPECT_EQ(FramePolicy(c.threads, c.frames, kPictureThreads).bytes_per_thread,
              c.bytes_per_thread)
        << c.threads << " threads, " << c.frames << " frames";
  }
  EXPECT_EQ(FramePolicy(1, 9, kFrameStreamThreads).bytes_per_thread,
            kFrameStreamThreads.bytes_per_thread);
}

TEST(ThreadPolicy, GivesAThreadPerShareAtLeastOneAndAtMostOpenMPsLimit) {
  const int limit = omp_get_max_threads();
  struct Case {
    ThreadPolicy policy;
    std::size_t bytes;
    int expected;
  };
  constexpr std::size_t kPicture = std::size_t{1} << 16;
  constexpr std::size_t kStream = std::size_t{1} << 20;
  const Case cases[] = {
      {kPictureThreads, 0, 1},
      {kPictureThreads, kPicture - 1, 1},
      {kPictureThreads, 3 * kPicture + 5, std::min(3, limit)},
      {kPictureThreads, 640 * 480 * 3, std::min(14, limit)},
      {kFrameStreamThreads, 640 * 480 * 3, 1},
      {kFrameStreamThreads, 1920 * 1080 * 3, std::min(5, limit)},
      {kFrameStreamThreads, 1000 * kStream, limit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.policy.ThreadsFor(c.bytes), c.expected)
        << c.bytes << " bytes at " << c.policy.bytes_per_thread << " a thread";
  }
  // The count is handed to each parallel region; OpenMP's own setting stays as it was.
  EXPECT_EQ(omp_get_max_threads(), limit);
}

// A count that is set caps every kernel's threads until the default is asked for again.
TEST(ThreadCount, ASetCountCapsTheKernelsUntilResetToTheDefault) {
  const int limit = std::max(1, omp_get_max_threads());
  SetThreadCount(3);
  EXPECT_EQ(ThreadCount(), 3);
  EXPECT_EQ(kPictureThreads.ThreadsFor(std::size_t{100} << 16), 3);
  SetThreadCount(0);
  EXPECT_EQ(ThreadCount(), 1);
  SetThreadCount(1000);
  EXPECT_EQ(ThreadCount(), 1000);
  EXPECT_EQ(kPictureThreads.ThreadsFor(std::size_t{100} << 16), 100);
  ResetThreadCount();
  EXPECT_EQ(ThreadCount(), limit);
  EXPECT_EQ(kPictureThreads.ThreadsFor(std::size_t{1000} << 16), std::min(1000, limit));
}

// Frames of a light kernel are made by two threads at most; the others take every thread.
TEST(FrameThreads, ALightKernelTakesAtMostTwoThreadsTheOthersAll) {
  const struct {
    int count;
    ThreadPolicy kernel;
    int expected;
  } cases[] = {{1, kFrameStreamThreads, 1},
               {2, kFrameStreamThreads, 2},
               {7, kFrameStreamThreads, 2},
               {7, ThreadPolicy{(std::size_t{1} << 20) + 1}, 2},
               {7, ThreadPolicy{(std::size_t{1} << 20) - 1}, 7},
               {7, kPictureThreads, 7},
               {1, kPictureThreads, 1},
               {1024, kPictureThreads, 1024}};
  for (const auto& c : cases) {
    SetThreadCount(c.count);
    EXPECT_EQ(FrameThreads(c.kernel), c.expected)
        << c.count << " threads, " << c.kernel.bytes_per_thread << " bytes a thread";
  }
  ResetThreadCount();
}

}  // namespace
}  // namespace aviedit
