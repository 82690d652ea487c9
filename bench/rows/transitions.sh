# Transitions between two videos: the cross-fade and the growing disc against ffmpeg's
# xfade doing the same join (75 transition frames of two 250-frame videos, rawvideo bgr24
# AVI out), and peak memory against videos four times as long.

bench_video "$BENCH_DIR/transition_a.avi" 640 480 250
[ -f "$BENCH_DIR/transition_b.avi" ] ||
  ffmpeg -v error -y -f lavfi -i "testsrc=size=640x480:rate=25" -frames:v 250 -vf vflip \
    -flipped_raw_rgb 1 -c:v rawvideo -pix_fmt bgr24 "$BENCH_DIR/transition_b.avi"

_transition_ours() {
  echo "$AVIEDIT_CLI --quiet transition $1 $BENCH_DIR/transition_a.avi $BENCH_DIR/transition_b.avi --length 75 -o $BENCH_DIR/transition_ours.avi"
}
# 250 + 250 - 75 = 425 frames: the fade starts at 7 s (frame 175) and lasts 3 s.
_transition_peer() {
  echo "ffmpeg -v error -y -i $BENCH_DIR/transition_a.avi -i $BENCH_DIR/transition_b.avi -filter_complex xfade=transition=$1:duration=3:offset=7 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/transition_peer.avi"
}

bench_compare "transition blend 640x480, 250+250, T=75" "$(_transition_ours blend)" \
  "ffmpeg xfade fade" "$(_transition_peer fade)"
bench_compare "transition disc 640x480, 250+250, T=75" "$(_transition_ours disc)" \
  "ffmpeg xfade circleopen" "$(_transition_peer circleopen)"

bench_video "$BENCH_DIR/transition_short.avi" 320 240 100
bench_video "$BENCH_DIR/transition_long.avi" 320 240 400
bench_memory "transition blend 320x240, 100 vs 400 frames" \
  "$AVIEDIT_CLI --quiet transition blend $BENCH_DIR/transition_short.avi $BENCH_DIR/transition_short.avi -o $BENCH_DIR/transition_mem.avi" \
  "$AVIEDIT_CLI --quiet transition blend $BENCH_DIR/transition_long.avi $BENCH_DIR/transition_long.avi -o $BENCH_DIR/transition_mem.avi"
bench_memory "transition dissolve 320x240, 100 vs 400 frames" \
  "$AVIEDIT_CLI --quiet transition dissolve $BENCH_DIR/transition_short.avi $BENCH_DIR/transition_short.avi -o $BENCH_DIR/transition_mem.avi" \
  "$AVIEDIT_CLI --quiet transition dissolve $BENCH_DIR/transition_long.avi $BENCH_DIR/transition_long.avi -o $BENCH_DIR/transition_mem.avi"
rm -f "$BENCH_DIR"/transition_*.avi
