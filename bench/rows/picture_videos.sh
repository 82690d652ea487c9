# The six videos made from pictures, 10 seconds (250 frames) from 640 x 480 BMPs (and, in a
# full run, from 1920 x 1080 ones), against the closest ffmpeg filter chain over the same
# picture looped at 25 frames a second (rawvideo bgr24 AVI out). A quick run keeps the
# 640 x 480 rotation.

# _picture_video_rows WIDTH HEIGHT
_picture_video_rows() {
  local width=$1 height=$2
  local a="$BENCH_DIR/picture_a_${width}x${height}.bmp" b="$BENCH_DIR/picture_b_${width}x${height}.bmp"
  [ -f "$a" ] ||
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=${width}x${height}" -frames:v 1 -pix_fmt bgr24 "$a"
  [ -f "$b" ] ||
    ffmpeg -v error -y -f lavfi -i "testsrc=size=${width}x${height}" -frames:v 1 -pix_fmt bgr24 "$b"
  local ours="$BENCH_DIR/picture_ours.avi" peer_out="$BENCH_DIR/picture_peer.avi"
  local looped="ffmpeg -v error -y -loop 1 -framerate 25 -t 10 -i $a"
  local out="-c:v rawvideo -pix_fmt bgr24 $peer_out"
  local size="${width}x${height}, 250 frames"
  bench_compare "picture rotate --turns 5, $size" \
    "$AVIEDIT_CLI --quiet picture rotate $a --seconds 10 -o $ours" \
    "ffmpeg rotate=PI*t" "$looped -vf rotate=PI*t $out"
  bench_quick && return 0
  bench_compare "picture blend, $size" \
    "$AVIEDIT_CLI --quiet picture blend $a $b --seconds 10 -o $ours" \
    "ffmpeg xfade=fade over 10 s" \
    "$looped -loop 1 -framerate 25 -t 10 -i $b -filter_complex [1][0]xfade=transition=fade:duration=10:offset=0 $out"
  bench_compare "picture hue --amount 100, $size" \
    "$AVIEDIT_CLI --quiet picture hue $a --amount 100 --seconds 10 -o $ours" \
    "ffmpeg eq=brightness=t/25:eval=frame" "$looped -vf eq=brightness=t/25:eval=frame $out"
  bench_compare "picture edges, $size" \
    "$AVIEDIT_CLI --quiet picture edges $a --seconds 10 -o $ours" \
    "ffmpeg edgedetect" "$looped -vf edgedetect $out"
  bench_compare "picture gray, $size" \
    "$AVIEDIT_CLI --quiet picture gray $a --seconds 10 -o $ours" \
    "ffmpeg hue=s=0" "$looped -vf hue=s=0 $out"
  bench_compare "picture blur --radius 5, $size" \
    "$AVIEDIT_CLI --quiet picture blur $a --radius 5 --seconds 10 -o $ours" \
    "ffmpeg boxblur=5" "$looped -vf boxblur=5 $out"
}

_picture_video_rows 640 480
bench_quick || _picture_video_rows 1920 1080
rm -f "$BENCH_DIR"/picture_*
