#include "kernels/threads.h"

#include <omp.h>

#include <algorithm>

namespace aviedit {

int ThreadPolicy::ThreadsFor(std::size_t bytes) const {
  const std::size_t limit = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
  return static_cast<int>(std::clamp<std::size_t>(bytes / bytes_per_thread, 1, limit));
}

}  // namespace aviedit
