# The thread count never costs time: each per-frame command with the default threads
# against the same command on one thread (--threads 1), at 640 x 480 and 1920 x 1080. A
# ratio above 1.0 for wall time would be a loss; on an idle machine the processor time
# should stay within 1.5 times the one thread's. Left out of a quick run.
bench_quick && return 0

threads_work="$BENCH_DIR/threads_work.avi"
for threads_size in 640x480x250 1920x1080x60; do
  IFS=x read -r threads_w threads_h threads_n <<<"$threads_size"
  threads_in="$BENCH_DIR/threads_$threads_size.avi"
  threads_bmp="$BENCH_DIR/threads_$threads_size.bmp"
  bench_video "$threads_in" "$threads_w" "$threads_h" "$threads_n"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=${threads_w}x${threads_h}" -frames:v 1 \
    -pix_fmt bgr24 "$threads_bmp"
  threads_label="${threads_w}x${threads_h}, $threads_n frames"
  for threads_args in "effect blur $threads_work --start 0 --end $((threads_n - 1)) --radius 3" \
    "effect rotate $threads_work --start 0 --end $((threads_n - 1)) --degrees 30"; do
    bench_compare "${threads_args%% "$threads_work"*} ${threads_args##* --}, $threads_label" \
      "$AVIEDIT_CLI --quiet $threads_args" "--threads 1" \
      "$AVIEDIT_CLI --quiet --threads 1 $threads_args" "cp $threads_in $threads_work"
  done
  for threads_args in "resize $threads_in --width $((threads_w / 2)) --height $((threads_h / 2))" \
    "picture rotate $threads_bmp --seconds 4" "picture gray $threads_bmp --seconds 4" \
    "transition blend $threads_in $threads_in --length $((threads_n / 2))"; do
    bench_compare "${threads_args%% "$BENCH_DIR"*}, $threads_label" \
      "$AVIEDIT_CLI --quiet $threads_args -o $BENCH_DIR/threads_out.avi" "--threads 1" \
      "$AVIEDIT_CLI --quiet --threads 1 $threads_args -o $BENCH_DIR/threads_out.avi"
  done
  rm -f "$threads_in" "$threads_bmp" "$threads_work" "$BENCH_DIR/threads_out.avi"
done
