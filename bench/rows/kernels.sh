# The pixel kernels one frame at a time (Google Benchmark), with a memcpy of the same frame
# as the yardstick; prints the ratio lines of its table.
# A quick run leaves the micro-benchmarks out.
bench_quick && return 0
echo "kernels (per frame; ratios in one run):"
"$BENCH_BIN/kernels_bench" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^Ratios/,$p'
