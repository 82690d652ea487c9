# Resizing and the four in-place effects against ffmpeg doing the same job on the same files
# (rawvideo bgr24 AVI out for ffmpeg), at 640 x 480 (250 frames) and at 1920 x 1080 (100
# frames), and peak memory of a picture video, a resize and an effect over 250 and 2500
# frames. A quick run keeps the 640 x 480 resize and blur.

pictures_work="$BENCH_DIR/pictures_work.avi"

# _pictures_rows WIDTH HEIGHT FRAMES
_pictures_rows() {
  local width=$1 height=$2 frames=$3
  local input="$BENCH_DIR/pictures_${width}x${height}x${frames}.avi"
  local last=$((frames - 1)) size="${width}x${height}, $frames frames"
  bench_video "$input" "$width" "$height" "$frames"
  local peer_out="$BENCH_DIR/pictures_peer.avi" fresh="cp $input $pictures_work"
  bench_compare "resize $size -> half" \
    "$AVIEDIT_CLI --quiet resize $input --width $((width / 2)) --height $((height / 2)) -o $BENCH_DIR/pictures_ours.avi" \
    "ffmpeg scale=W/2:H/2:flags=bilinear" \
    "ffmpeg -v error -y -i $input -vf scale=$((width / 2)):$((height / 2)):flags=bilinear -c:v rawvideo -pix_fmt bgr24 $peer_out"
  # The effects change their input, so both sides start from a fresh copy each run.
  bench_compare "effect blur --radius 3, $size" \
    "$AVIEDIT_CLI --quiet effect blur $pictures_work --start 0 --end $last --radius 3" \
    "ffmpeg boxblur=3" \
    "ffmpeg -v error -y -i $pictures_work -vf boxblur=3 -c:v rawvideo -pix_fmt bgr24 $peer_out" \
    "$fresh"
  bench_quick && return 0
  bench_compare "effect edges, $size" \
    "$AVIEDIT_CLI --quiet effect edges $pictures_work --start 0 --end $last" \
    "ffmpeg edgedetect" \
    "ffmpeg -v error -y -i $pictures_work -vf edgedetect -c:v rawvideo -pix_fmt bgr24 $peer_out" \
    "$fresh"
  bench_compare "effect gray, $size" \
    "$AVIEDIT_CLI --quiet effect gray $pictures_work --start 0 --end $last" \
    "ffmpeg hue=s=0" \
    "ffmpeg -v error -y -i $pictures_work -vf hue=s=0 -c:v rawvideo -pix_fmt bgr24 $peer_out" \
    "$fresh"
  bench_compare "effect rotate --degrees 90, $size" \
    "$AVIEDIT_CLI --quiet effect rotate $pictures_work --start 0 --end $last --degrees 90" \
    "ffmpeg rotate=PI/2" \
    "ffmpeg -v error -y -i $pictures_work -vf rotate=PI/2 -c:v rawvideo -pix_fmt bgr24 $peer_out" \
    "$fresh"
  rm -f "$input"
}

_pictures_rows 640 480 250
bench_quick || _pictures_rows 1920 1080 100
rm -f "$pictures_work" "$BENCH_DIR/pictures_ours.avi" "$BENCH_DIR/pictures_peer.avi"

if ! bench_quick; then
  pictures_short="$BENCH_DIR/pictures_320x240x250.avi"
  pictures_long="$BENCH_DIR/pictures_320x240x2500.avi"
  pictures_bmp="$BENCH_DIR/pictures_320x240.bmp"
  bench_video "$pictures_short" 320 240 250
  bench_video "$pictures_long" 320 240 2500
  [ -f "$pictures_bmp" ] ||
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240" -frames:v 1 -pix_fmt bgr24 "$pictures_bmp"
  bench_memory "picture rotate 320x240, 250 vs 2500 frames" \
    "$AVIEDIT_CLI --quiet picture rotate $pictures_bmp --seconds 10 -o $BENCH_DIR/pictures_mem.avi" \
    "$AVIEDIT_CLI --quiet picture rotate $pictures_bmp --seconds 100 -o $BENCH_DIR/pictures_mem.avi"
  bench_memory "resize 320x240 -> 160x120, 250 vs 2500 frames" \
    "$AVIEDIT_CLI --quiet resize $pictures_short --width 160 --height 120 -o $BENCH_DIR/pictures_mem.avi" \
    "$AVIEDIT_CLI --quiet resize $pictures_long --width 160 --height 120 -o $BENCH_DIR/pictures_mem.avi"
  bench_memory "effect blur 320x240, 250 vs 2500 frames" \
    "$AVIEDIT_CLI --quiet effect blur $pictures_short --start 0 --end 249" \
    "$AVIEDIT_CLI --quiet effect blur $pictures_long --start 0 --end 2499"
  rm -f "$BENCH_DIR"/pictures_*
fi
