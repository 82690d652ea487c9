# Reading every frame of a 640 x 480, 250-frame video through the reader, against reading
# the same file with cat; warm cache. Target: a ratio of 2.0 or less.
# A quick run leaves the reader out.
bench_quick && return 0
reader_video="$BENCH_DIR/reader_640x480x250.avi"
reader_top_down="$BENCH_DIR/reader_640x480x250_top_down.avi"
bench_video "$reader_video" 640 480 250
bench_video "$reader_top_down" 640 480 250 top-down
cat "$reader_video" "$reader_top_down" >/dev/null

bench_compare "read 250 frames 640x480 (bottom-up file)" \
  "$BENCH_BIN/read_frames_bench $reader_video" \
  "cat FILE > /dev/null" "cat $reader_video > /dev/null"
bench_compare "read 250 frames 640x480 (top-down file)" \
  "$BENCH_BIN/read_frames_bench $reader_top_down" \
  "cat FILE > /dev/null" "cat $reader_top_down > /dev/null"
bench_compare "read 250 frames 640x480 as stored rows" \
  "$BENCH_BIN/read_frames_bench --bottom-up $reader_video" \
  "cat FILE > /dev/null" "cat $reader_video > /dev/null"
