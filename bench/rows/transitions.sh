# Transitions between two videos: each of the six against its counterpart in ffmpeg's xfade
# doing the same join (75 transition frames of two 250-frame videos, rawvideo bgr24 AVI
# out), at 640 x 480 and 1920 x 1080, and peak memory against videos four times as long. A
# quick run keeps the 640 x 480 cross-fade.

# _transition_rows WIDTH HEIGHT KIND...: two 250-frame videos of that size, joined with
# each of the kinds.
_transition_rows() {
  local width=$1 height=$2 kind peer
  shift 2
  local a="$BENCH_DIR/transition_a.avi" b="$BENCH_DIR/transition_b.avi"
  rm -f "$a" "$b"
  bench_video "$a" "$width" "$height" 250
  ffmpeg -v error -y -f lavfi -i "testsrc=size=${width}x${height}:rate=25" -frames:v 250 \
    -vf vflip -flipped_raw_rgb 1 -c:v rawvideo -pix_fmt bgr24 "$b"
  for kind in "$@"; do
    case $kind in
      blend) peer=fade ;;
      dissolve) peer=dissolve ;;
      disc) peer=circleopen ;;
      circle) peer=radial ;;
      wipe) peer=wipeleft ;;
      wipe-sides) peer=horzclose ;;
    esac
    # 250 + 250 - 75 = 425 frames: the fade starts at 7 s (frame 175) and lasts 3 s.
    bench_compare "transition $kind ${width}x${height}, 250+250, T=75" \
      "$AVIEDIT_CLI --quiet transition $kind $a $b --length 75 -o $BENCH_DIR/transition_ours.avi" \
      "ffmpeg xfade $peer" \
      "ffmpeg -v error -y -i $a -i $b -filter_complex xfade=transition=$peer:duration=3:offset=7 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/transition_peer.avi"
  done
  rm -f "$a" "$b" "$BENCH_DIR"/transition_ours.avi "$BENCH_DIR"/transition_peer.avi
}

if bench_quick; then
  _transition_rows 640 480 blend
else
  _transition_rows 640 480 blend dissolve disc circle wipe wipe-sides
  _transition_rows 1920 1080 blend dissolve disc circle wipe wipe-sides
fi

bench_quick || {
  bench_video "$BENCH_DIR/transition_short.avi" 320 240 100
  bench_video "$BENCH_DIR/transition_long.avi" 320 240 400
  bench_memory "transition blend 320x240, 100 vs 400 frames" \
    "$AVIEDIT_CLI --quiet transition blend $BENCH_DIR/transition_short.avi $BENCH_DIR/transition_short.avi -o $BENCH_DIR/transition_mem.avi" \
    "$AVIEDIT_CLI --quiet transition blend $BENCH_DIR/transition_long.avi $BENCH_DIR/transition_long.avi -o $BENCH_DIR/transition_mem.avi"
  bench_memory "transition dissolve 320x240, 100 vs 400 frames" \
    "$AVIEDIT_CLI --quiet transition dissolve $BENCH_DIR/transition_short.avi $BENCH_DIR/transition_short.avi -o $BENCH_DIR/transition_mem.avi" \
    "$AVIEDIT_CLI --quiet transition dissolve $BENCH_DIR/transition_long.avi $BENCH_DIR/transition_long.avi -o $BENCH_DIR/transition_mem.avi"
  rm -f "$BENCH_DIR"/transition_*.avi
}
