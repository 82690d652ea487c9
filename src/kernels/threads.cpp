#include "kernels/threads.h"

#include <omp.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>

namespace aviedit {
namespace {

// OpenMP threads that wait for the next parallel region sleep instead of spinning: on a
// busy machine a spinning team takes the processors from the threads that have work, and
// one late thread makes all the others burn time at every join. The runtime reads the
// setting once, as it starts, before any constructor of this program runs; so it is set
// here, from the start-up list that runs before the libraries' own start-up code. A
// setting given in the environment stays as it is.
void PreferPassiveWaiting(int, char**, char**) { ::setenv("OMP_WAIT_POLICY", "passive", 0); }

[[gnu::used,
  gnu::section(".preinit_array")]] void (*passive_waiting)(int, char**,
                                                           char**) = &PreferPassiveWaiting;

// 0 until a count is set or first asked for.
std::atomic<int> thread_count{0};

}  // namespace

int ThreadCount() {
  int count = thread_count.load(std::memory_order_relaxed);
  if (count > 0) return count;
  count = std::max(1, omp_get_max_threads());
  int unset = 0;
  thread_count.compare_exchange_strong(unset, count, std::memory_order_relaxed);
  return thread_count.load(std::memory_order_relaxed);
}

void SetThreadCount(int threads) {
  thread_count.store(std::max(1, threads), std::memory_order_relaxed);
}

void ResetThreadCount() { thread_count.store(0, std::memory_order_relaxed); }

int FrameThreads(ThreadPolicy kernel) {
  const int threads = ThreadCount();
  const bool light = kernel.bytes_per_thread >= kFrameStreamThreads.bytes_per_thread;
  return light ? std::min(threads, kLightKernelThreads) : threads;
}

int ThreadPolicy::ThreadsFor(std::size_t bytes) const {
  const std::size_t limit = static_cast<std::size_t>(ThreadCount());
  return static_cast<int>(std::clamp<std::size_t>(bytes / bytes_per_thread, 1, limit));
}

}  // namespace aviedit
