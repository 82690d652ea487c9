// Kernel micro-benchmarks (filled in with the kernels).
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
