# The join and the split of videos with sound (48 kHz 16-bit stereo PCM, which the commands
# cut at the frame's sample and write one sound chunk behind each frame) against a plain copy
# of the same number of bytes, on warm files, and against cat of those bytes followed by a sync
# of the copy (our outputs are synced before they are put in place). Every run starts without
# its outputs.

jss_a="$BENCH_DIR/sound_a_640x480x250.avi"
jss_b="$BENCH_DIR/sound_b_640x480x250.avi"
jss_joined="$BENCH_DIR/sound_joined.avi"
jss_out="$BENCH_DIR/sound_out.avi"
jss_copy="$BENCH_DIR/sound_copy.avi"
jss_parts="$BENCH_DIR/sound_parts"
for jss_video in "$jss_a" "$jss_b"; do
  [ -f "$jss_video" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x480:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -ac 2 -frames:v 250 \
    -vf vflip -flipped_raw_rgb 1 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$jss_video"
done
jss_clean="rm -rf $jss_out $jss_copy $jss_parts"

# The joined video, once, as the split's input and as the copy's bytes.
"$AVIEDIT_CLI" --quiet join "$jss_a" "$jss_b" -o "$jss_joined"

bench_compare "join with sound 2 x 250 frames 640x480" \
  "$AVIEDIT_CLI --quiet join $jss_a $jss_b -o $jss_out" \
  "cp of the same bytes" "cp $jss_joined $jss_copy" "$jss_clean"
bench_compare "join with sound 2 x 250 frames 640x480" \
  "$AVIEDIT_CLI --quiet join $jss_a $jss_b -o $jss_out" \
  "cat of the same bytes, then synced" "cat $jss_joined >$jss_copy && sync $jss_copy" "$jss_clean"
bench_compare "split with sound 500 frames 640x480 at 10 s" \
  "$AVIEDIT_CLI --quiet split $jss_joined --at 10 -d $jss_parts" \
  "cp of the same bytes" "cp $jss_joined $jss_copy" "$jss_clean"
bench_compare "split with sound 500 frames 640x480 at 10 s" \
  "$AVIEDIT_CLI --quiet split $jss_joined --at 10 -d $jss_parts" \
  "cat of the same bytes, then synced" "cat $jss_joined >$jss_copy && sync $jss_copy" "$jss_clean"
eval "$jss_clean"
rm -f "$jss_a" "$jss_b" "$jss_joined"
