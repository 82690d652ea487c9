# The join and the split against a plain copy of the same number of bytes (the physical
# limit of a byte-for-byte copy) and against ffmpeg copying the video without decoding
# (its concat demuxer, and -ss / -t, with -c copy), on warm files; and their peak memory
# over 250 and 2500 frames. Every run starts without its outputs. A quick run joins two
# videos of 125 frames and splits the result at 5 s, and leaves out the top-down join and
# the memory rows.

js_frames=250
bench_quick && js_frames=125
js_at=$((js_frames / 25))
js_size="640x480x$js_frames"
js_a="$BENCH_DIR/join_a_$js_size.avi"
js_b="$BENCH_DIR/join_b_$js_size.avi"
js_top_down="$BENCH_DIR/join_top_down_$js_size.avi"
js_joined="$BENCH_DIR/join_joined.avi"
js_out="$BENCH_DIR/join_out.avi"
js_copy="$BENCH_DIR/join_copy.avi"
js_parts="$BENCH_DIR/split_parts"
js_list="$BENCH_DIR/join_list.txt"
bench_video "$js_a" 640 480 "$js_frames"
bench_video "$js_b" 640 480 "$js_frames"
bench_quick || bench_video "$js_top_down" 640 480 "$js_frames" top-down
printf "file '%s'\nfile '%s'\n" "$js_a" "$js_b" >"$js_list"
js_clean="rm -rf $js_out $js_copy $js_parts $BENCH_DIR/split_peer1.avi $BENCH_DIR/split_peer2.avi"

# The joined video, once, as the split's input and as the copy's bytes.
"$AVIEDIT_CLI" --quiet join "$js_a" "$js_b" -o "$js_joined"

bench_compare "join 2 x $js_frames frames 640x480" \
  "$AVIEDIT_CLI --quiet join $js_a $js_b -o $js_out" \
  "cp of the same bytes" "cp $js_joined $js_copy" "$js_clean"
# Our outputs are synced to the disk before they are put in place; cp and ffmpeg leave theirs
# in the page cache. The rows "then synced" give the peers the same durability: cat of the
# bytes, then `sync FILE` (an fsync of the copy).
bench_compare "join 2 x $js_frames frames 640x480" \
  "$AVIEDIT_CLI --quiet join $js_a $js_b -o $js_out" \
  "cat of the same bytes, then synced" "cat $js_joined >$js_copy && sync $js_copy" "$js_clean"
bench_compare "join 2 x $js_frames frames 640x480" \
  "$AVIEDIT_CLI --quiet join $js_a $js_b -o $js_out" \
  "ffmpeg concat -c copy" \
  "ffmpeg -v error -y -f concat -safe 0 -i $js_list -c copy $js_out" "$js_clean"
bench_quick || bench_compare "join, second video stored top-down" \
  "$AVIEDIT_CLI --quiet join $js_a $js_top_down -o $js_out" \
  "cp of the same bytes" "cp $js_joined $js_copy" "$js_clean"

# The split in the middle: js_frames frames into each part.
bench_compare "split $((2 * js_frames)) frames 640x480 at $js_at s" \
  "$AVIEDIT_CLI --quiet split $js_joined --at $js_at -d $js_parts" \
  "cp of the same bytes" "cp $js_joined $js_copy" "$js_clean"
bench_compare "split $((2 * js_frames)) frames 640x480 at $js_at s" \
  "$AVIEDIT_CLI --quiet split $js_joined --at $js_at -d $js_parts" \
  "cat of the same bytes, then synced" "cat $js_joined >$js_copy && sync $js_copy" "$js_clean"
bench_compare "split $((2 * js_frames)) frames 640x480 at $js_at s" \
  "$AVIEDIT_CLI --quiet split $js_joined --at $js_at -d $js_parts" \
  "ffmpeg -t / -ss -c copy" \
  "ffmpeg -v error -y -t $js_at -i $js_joined -c copy $BENCH_DIR/split_peer1.avi && ffmpeg -v error -y -ss $js_at -i $js_joined -c copy $BENCH_DIR/split_peer2.avi" \
  "$js_clean"
eval "$js_clean"
rm -f "$js_joined" "$js_top_down" "$js_a" "$js_b"
bench_quick && return 0

js_short="$BENCH_DIR/join_320x240x250.avi"
js_long="$BENCH_DIR/join_320x240x2500.avi"
bench_video "$js_short" 320 240 250
bench_video "$js_long" 320 240 2500
bench_memory "join 320x240, 2 x 250 vs 2 x 2500 frames" \
  "$AVIEDIT_CLI --quiet join $js_short $js_short -o $js_out" \
  "$AVIEDIT_CLI --quiet join $js_long $js_long -o $js_out"
bench_memory "split 320x240 at 5 s, 250 vs 2500 frames" \
  "$AVIEDIT_CLI --quiet split $js_short --at 5 -d $js_parts" \
  "$AVIEDIT_CLI --quiet split $js_long --at 5 -d $js_parts"
eval "$js_clean"
rm -f "$js_short" "$js_long"
