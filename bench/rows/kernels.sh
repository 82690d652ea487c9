# The pixel kernels one frame at a time (Google Benchmark), with a memcpy of the same frame
# as the yardstick; prints the ratio lines of its table.
echo "kernels (per frame; ratios in one run):"
"$BENCH_BIN/kernels_bench" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^Ratios/,$p'
