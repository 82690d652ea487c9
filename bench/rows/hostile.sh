# Crafted files, each cheap to read or refuse: the wall time and peak memory of each command
# on each, against the targets of 1 s and 100 MB. The files are made by bench/hostile_avi
# (two of them are 400 MiB, one a 4 GiB sparse file) and removed behind the row; a quick run
# leaves the row out.
bench_quick && return 0

# hostile_row ROW COMMAND [CHECK]: times COMMAND and prints its row; CHECK (a command run
# behind it) must hold, or the row says WRONG.
hostile_row() {
  local row=$1 command=$2 check=${3:-true} times="$BENCH_DIR/hostile_times.txt" wall kib ok
  rm -f "$out"
  /usr/bin/time -o "$times" -f '%e %M' bash -c "$command" >/dev/null 2>&1 || true
  # A command that exits non-zero gets a line of its own in front of the figures.
  read -r wall kib < <(tail -n 1 "$times")
  ok=$(awk -v w="$wall" -v k="$kib" 'BEGIN { print (w < 1 && k < 100000 ? "ok" : "OVER") }')
  bash -c "$check" || ok="WRONG"
  printf '%-58s %7s s %8s KiB   target 1 s, 100 MB %6s\n' "$row" "$wall" "$kib" "$ok"
}

hostile() { echo "$BENCH_DIR/hostile_$1.avi"; }
out="$BENCH_DIR/hostile_out.avi"
for kind in no-frames-16384 sparse-idx1-4g empty-junk-400m empty-00dc-400m repeated-idx1-3m \
  entry-in-idx1; do
  "$BENCH_BIN/hostile_avi" "$kind" "$(hostile "$kind")"
done

empty=$(hostile no-frames-16384)
hostile_row "info: 16384x16384, no frames" "$AVIEDIT_CLI info $empty"
hostile_row "join: 16384x16384, no frames, twice" "$AVIEDIT_CLI --quiet join $empty $empty -o $out"
hostile_row "transition --length 0: 16384x16384, no frames" \
  "$AVIEDIT_CLI --quiet transition blend $empty $empty --length 0 -o $out"
hostile_row "resize (refused): 16384x16384, no frames" \
  "$AVIEDIT_CLI --quiet resize $empty --width 64 --height 48 -o $out; [ \$? = 1 ]" "[ ! -e $out ]"
hostile_row "info: idx1 claiming 4 GiB (sparse)" "$AVIEDIT_CLI info $(hostile sparse-idx1-4g)"
hostile_row "info: 400 MiB of empty JUNK chunks" "$AVIEDIT_CLI info $(hostile empty-junk-400m)"
hostile_row "info: 400 MiB of empty 00dc chunks (dropped frames)" \
  "$AVIEDIT_CLI info $(hostile empty-00dc-400m)"
repeated=$(hostile repeated-idx1-3m)
hostile_row "info: 3 M idx1 entries at one frame" "$AVIEDIT_CLI info $repeated"
hostile_row "join: 3 M idx1 entries at one frame, twice (2 frames)" \
  "$AVIEDIT_CLI --quiet join $repeated $repeated -o $out" \
  "$AVIEDIT_CLI info $out | grep -qx 'frames: 2'"
inside=$(hostile entry-in-idx1)
cp "$inside" "$BENCH_DIR/hostile_before.avi"
hostile_row "effect gray (refused): an entry inside idx1" \
  "$AVIEDIT_CLI --quiet effect gray $inside; [ \$? = 1 ]" "cmp -s $inside $BENCH_DIR/hostile_before.avi"
rm -f "$BENCH_DIR"/hostile_*.avi
