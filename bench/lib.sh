# Helpers for the benchmark rows (sourced by bench/run). Every row compares one of our
# commands with a peer doing the same job on the same files, in the same run.

# bench_video PATH WIDTH HEIGHT FRAMES [top-down|bottom-up]: a rawvideo bgr24 AVI made by
# ffmpeg from its test pattern, at 25 frames per second (bottom-up unless told).
bench_video() {
  local path=$1 width=$2 height=$3 frames=$4 order=${5:-bottom-up}
  local flip=(-vf vflip -flipped_raw_rgb 1)
  [ "$order" = top-down ] && flip=()
  [ -f "$path" ] && return 0
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=${width}x${height}:rate=25" -frames:v "$frames" \
    "${flip[@]}" -c:v rawvideo -pix_fmt bgr24 "$path"
}

bench_table_header() {
  printf '%-44s %12s   %-26s %12s %8s\n' "row" "ours (ms)" "peer" "peer (ms)" "ratio"
  printf '%s\n' "$(printf '%.0s-' {1..108})"
}

# Mean wall time in milliseconds of a command, over warm runs ($BENCH_WARMUP, default 2, then
# at least $BENCH_MIN_RUNS, default 5: rows over gigabytes of files take fewer).
_bench_mean_ms() {
  local command=$1 prepare=${2:-}
  local csv="$BENCH_DIR/hyperfine.csv"
  local args=(--warmup "${BENCH_WARMUP:-2}" --min-runs "${BENCH_MIN_RUNS:-5}" --style none
    --export-csv "$csv")
  [ -n "$prepare" ] && args+=(--prepare "$prepare")
  hyperfine "${args[@]}" "$command" >/dev/null 2>&1 || { echo "failed"; return 0; }
  awk -F, 'NR == 2 { printf "%.1f", $2 * 1000 }' "$csv"
}

# bench_compare ROW OURS PEER_NAME PEER [PREPARE]: times both commands (PREPARE runs
# before every run of either, untimed) and prints a row with the ratio ours / peer.
bench_compare() {
  local row=$1 ours=$2 peer_name=$3 peer=$4 prepare=${5:-}
  local a b
  a=$(_bench_mean_ms "$ours" "$prepare")
  b=$(_bench_mean_ms "$peer" "$prepare")
  local ratio
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b + 0 > 0 && a + 0 > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-44s %12s   %-26s %12s %8s\n' "$row" "$a" "$peer_name" "$b" "$ratio"
}

# bench_peak_kb COMMAND: the peak resident memory of a command, in KiB.
bench_peak_kb() {
  /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -n 1
}

# bench_memory ROW COMMAND_A COMMAND_B: prints the peak memory of two runs side by side
# (for "memory does not grow with the number of frames").
bench_memory() {
  local row=$1 a b
  a=$(bench_peak_kb "$2")
  b=$(bench_peak_kb "$3")
  printf '%-44s %12s   %-26s %12s %8s\n' "$row (peak KiB)" "$a" "longer input" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')"
}
