# Helpers for the benchmark rows (sourced by bench/run). Every row compares one of our
# commands with a peer doing the same job on the same files, in the same run. With
# BENCH_QUICK=1 (bench/run --quick) the rows marked as everyday ones run and the rest are
# left out.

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

# The machine states every row is timed in: idle (as the machine is), busy (one spinning
# process per processor, started and ended here) and on two cores (both commands pinned to
# processors 0 and 1). BENCH_STATES picks some of them; BENCH_RUNS is the number of timed
# runs of each command in each state (the medians are shown, the lower of two), after one
# untimed run.
BENCH_STATES=${BENCH_STATES:-"idle busy two"}
BENCH_RUNS=${BENCH_RUNS:-5}
_bench_spinners=()

_bench_busy_start() {
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    _bench_spinners+=($!)
  done
}

_bench_busy_end() {
  [ ${#_bench_spinners[@]} -eq 0 ] && return 0
  kill "${_bench_spinners[@]}" 2>/dev/null || true
  wait "${_bench_spinners[@]}" 2>/dev/null || true
  _bench_spinners=()
}
trap '_bench_busy_end; rm -rf "$BENCH_DIR"' EXIT

bench_table_header() {
  printf '%-46s' "row (ours / peer: wall, cpu)"
  local state
  for state in $BENCH_STATES; do printf ' %13s' "$state"; done
  printf '   %10s  %-14s  %s\n' "ours (ms)" "load" "peer"
  printf '%s\n' "$(printf '%.0s-' {1..130})"
}

# _bench_median_times STATE COMMAND PREPARE: "wall cpu" in seconds, the medians of the runs
# (cpu is user + system time of the command and everything it starts).
_bench_median_times() {
  local state=$1 command=$2 prepare=$3 run
  local pin=()
  [ "$state" = two ] && pin=(taskset -c "0,1")
  local times="$BENCH_DIR/times.txt" all="$BENCH_DIR/all_times.txt"
  : >"$all"
  for run in $(seq 0 "$BENCH_RUNS"); do
    [ -n "$prepare" ] && bash -c "$prepare" >/dev/null 2>&1
    if ! /usr/bin/time -o "$times" -f '%e %U %S' "${pin[@]}" bash -c "$command" >/dev/null 2>&1; then
      echo "failed failed"
      return 0
    fi
    [ "$run" -gt 0 ] && awk '{ print $1, $2 + $3 }' "$times" >>"$all"
  done
  local wall cpu
  wall=$(awk '{ print $1 }' "$all" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  cpu=$(awk '{ print $2 }' "$all" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "$wall $cpu"
}

_bench_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else if (a + 0 >= 0 && b + 0 > 0) print "0.00"; else print "-" }'
}

# bench_compare ROW OURS PEER_NAME PEER [PREPARE]: times both commands in every state
# (PREPARE runs before every run of either, untimed) and prints a row of ratios ours / peer,
# wall time then processor time for each state, with our idle wall time beside and the
# machine's load for every state: the one-minute average as the state's runs begin (before
# the busy state's own spinners; being an average, it carries some of them into the next).
bench_compare() {
  local row=$1 ours=$2 peer_name=$3 peer=$4 prepare=${5:-}
  local state a b cells="" ours_ms="-" loads=""
  for state in $BENCH_STATES; do
    loads+="${loads:+/}$(cut -d' ' -f1 /proc/loadavg)"
    [ "$state" = busy ] && _bench_busy_start
    a=$(_bench_median_times "$state" "$ours" "$prepare")
    b=$(_bench_median_times "$state" "$peer" "$prepare")
    [ "$state" = busy ] && _bench_busy_end
    cells+=$(printf ' %6s %6s' "$(_bench_ratio "${a% *}" "${b% *}")" "$(_bench_ratio "${a#* }" "${b#* }")")
    [ "$state" = idle ] && ours_ms=$(awk -v s="${a% *}" 'BEGIN { printf "%.0f", s * 1000 }')
  done
  printf '%-46s%s   %10s  %-14s  %s\n' "$row" "$cells" "$ours_ms" "$loads" "$peer_name"
}

# bench_peak_kb COMMAND: the peak resident memory of a command, in KiB.
bench_peak_kb() {
  /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -n 1
}

# bench_memory ROW COMMAND_A COMMAND_B: prints the peak memory of two runs side by side
# (for "memory does not grow with the number of frames").
bench_memory() {
  [ "${BENCH_QUICK:-0}" = 1 ] && return 0
  local row=$1 a b
  a=$(bench_peak_kb "$2")
  b=$(bench_peak_kb "$3")
  printf '%-46s peak %s KiB, longer input %s KiB: %s\n' "$row" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')"
}

# bench_quick: true in a quick run, for a row file to leave out its slower rows.
bench_quick() { [ "${BENCH_QUICK:-0}" = 1 ]; }
