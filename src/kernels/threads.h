#pragma once

#include <cstddef>
#include <cstdint>

namespace aviedit {

// How many threads the program works with: the count set by SetThreadCount, or, until one
// is set, OpenMP's limit (OMP_NUM_THREADS, else the processors this process may run on).
// Always at least one.
[[nodiscard]] int ThreadCount();

// Sets the count that ThreadCount gives from now on; a count below one is taken as one.
void SetThreadCount(int threads);

// Goes back to the default count: ThreadCount gives OpenMP's limit again.
void ResetThreadCount();

// How many threads one kernel call shares its picture among: one for every
// `bytes_per_thread` bytes of the picture it writes, at least one and at most ThreadCount().
// Every kernel takes its policy as an argument and hands the count to its own parallel
// region; nothing changes OpenMP's settings for the calling thread.
struct ThreadPolicy {
  std::size_t bytes_per_thread;

  [[nodiscard]] int ThreadsFor(std::size_t bytes) const;
};

// One thread per 64 KiB: a single call on one picture. Small pictures stay on the calling
// thread, and a frame is not spread over more threads than it can keep busy.
inline constexpr ThreadPolicy kPictureThreads{std::size_t{1} << 16};

// One thread per MiB: one fast pass per frame over a stream of frames, where a larger team
// costs more to start and join on a busy machine (its threads wait for each other at the
// end) than it saves.
inline constexpr ThreadPolicy kFrameStreamThreads{std::size_t{1} << 20};

// The calling thread alone: for a kernel call on one of several frames made side by side,
// where the frames, not the rows, are what the threads share.
inline constexpr ThreadPolicy kOneThread{~std::size_t{0}};

// The most threads that make frames side by side with a light kernel (below).
inline constexpr int kLightKernelThreads = 2;

// How many threads a command that makes whole frames side by side works with, for a kernel
// whose own rows-in-parallel policy is `kernel`: ThreadCount(), but at most
// kLightKernelThreads for a light kernel, one whose share per thread is a MiB or more
// (kFrameStreamThreads: a fast pass or two over the bytes). Such a kernel makes a frame in
// about the time the frame takes to read and write, so the reading and the writing, one
// frame at a time each, set the pace: more threads would only wait, each holding frames
// that have to be allocated and moved between processors, and cost more processor time
// than one thread does.
[[nodiscard]] int FrameThreads(ThreadPolicy kernel);

// The policy of one frame's kernel when a command makes `frames` frames with `threads`
// threads: one thread each while frames are made side by side (more than one thread and
// more than one frame), otherwise `alone`, the kernel's own rows-in-parallel policy.
[[nodiscard]] constexpr ThreadPolicy FramePolicy(int threads, std::int64_t frames,
                                                 ThreadPolicy alone) {
  return threads > 1 && frames > 1 ? kOneThread : alone;
}

}  // namespace aviedit
