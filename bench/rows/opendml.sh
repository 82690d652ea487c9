# Footage past 4 GiB: the join of two 1920 x 1080 videos of 400 frames (2.5 GB each, OpenDML
# as ffmpeg writes them) into a 5 GB OpenDML output, against cat of the same bytes and
# ffmpeg's concat demuxer with -c copy; `info` on that output against ffprobe; the join's peak
# memory against a join of 40-frame inputs of the same picture size. The files take about
# 20 GB while the row runs and are removed behind it. Targets: at most 1.1 x cat, faster
# than ffmpeg, info within 50 ms, memory flat.

od_a="$BENCH_DIR/odml_a_1920x1080x400.avi"
od_b="$BENCH_DIR/odml_b_1920x1080x400.avi"
od_short="$BENCH_DIR/odml_1920x1080x40.avi"
od_joined="$BENCH_DIR/odml_joined.avi"
od_out="$BENCH_DIR/odml_out.avi"
od_copy="$BENCH_DIR/odml_copy.avi"
od_list="$BENCH_DIR/odml_list.txt"
bench_video "$od_a" 1920 1080 400
cp "$od_a" "$od_b"
bench_video "$od_short" 1920 1080 40
printf "file '%s'\nfile '%s'\n" "$od_a" "$od_b" >"$od_list"
od_clean="rm -f $od_out $od_copy"

"$AVIEDIT_CLI" --quiet join "$od_a" "$od_b" -o "$od_joined"

BENCH_RUNS=2 bench_compare "join 2 x 400 frames 1920x1080 (5 GB OpenDML)" \
  "$AVIEDIT_CLI --quiet join $od_a $od_b -o $od_out" \
  "cat of the same bytes" "cat $od_joined > $od_copy" "$od_clean"
# The join syncs its output to the disk before it renames it into place; cat does not, unless
# told to.
BENCH_RUNS=2 bench_compare "join 2 x 400 frames 1920x1080 (5 GB OpenDML)" \
  "$AVIEDIT_CLI --quiet join $od_a $od_b -o $od_out" \
  "cat, then sync of the copy" "cat $od_joined > $od_copy && sync $od_copy" "$od_clean"
BENCH_RUNS=2 bench_compare "join 2 x 400 frames 1920x1080 (5 GB OpenDML)" \
  "$AVIEDIT_CLI --quiet join $od_a $od_b -o $od_out" \
  "ffmpeg concat -c copy" \
  "ffmpeg -v error -y -f concat -safe 0 -i $od_list -c copy $od_out" "$od_clean"
eval "$od_clean"
bench_compare "info on the 5 GB OpenDML output" "$AVIEDIT_CLI info $od_joined" \
  "ffprobe -v error" "ffprobe -v error $od_joined"
bench_memory "join 1920x1080, 2 x 40 vs 2 x 400 frames" \
  "$AVIEDIT_CLI --quiet join $od_short $od_short -o $od_out" \
  "$AVIEDIT_CLI --quiet join $od_a $od_b -o $od_out"
eval "$od_clean"
rm -f "$od_a" "$od_b" "$od_short" "$od_joined" "$od_list"

# Opening reads the indexes and one chunk header per frame, never the frames: info on a
# sparse OpenDML file of 16000 frames of 1920 x 1080 (99.5 GB, almost all of it holes).
od_sparse="$BENCH_DIR/odml_sparse_100GB.avi"
"$BENCH_BIN/sparse_open_dml" "$od_sparse" 1920 1080 16000
bench_compare "info on a 100 GB sparse OpenDML file" "$AVIEDIT_CLI info $od_sparse" \
  "ffprobe -v error" "ffprobe -v error $od_sparse"
rm -f "$od_sparse"
