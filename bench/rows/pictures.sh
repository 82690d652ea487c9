# Resizing and the in-place effects against ffmpeg doing the same job on the same files
# (640 x 480, 250 frames, rawvideo bgr24 AVI out for ffmpeg), and peak memory of a picture
# video, a resize and an effect over 250 and 2500 frames.

pictures_in="$BENCH_DIR/pictures_640x480x250.avi"
pictures_work="$BENCH_DIR/pictures_work.avi"
bench_video "$pictures_in" 640 480 250

bench_compare "resize 640x480 -> 320x240, 250 frames" \
  "$AVIEDIT_CLI --quiet resize $pictures_in --width 320 --height 240 -o $BENCH_DIR/pictures_ours.avi" \
  "ffmpeg scale bilinear" \
  "ffmpeg -v error -y -i $pictures_in -vf scale=320:240:flags=bilinear -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/pictures_peer.avi"

# The effects change their input, so both sides start from a fresh copy each run.
bench_compare "effect blur --radius 3, 250 frames 640x480" \
  "$AVIEDIT_CLI --quiet effect blur $pictures_work --start 0 --end 249 --radius 3" \
  "ffmpeg boxblur=3" \
  "ffmpeg -v error -y -i $pictures_work -vf boxblur=3 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/pictures_peer.avi" \
  "cp $pictures_in $pictures_work"
bench_compare "effect rotate --degrees 90, 250 frames 640x480" \
  "$AVIEDIT_CLI --quiet effect rotate $pictures_work --start 0 --end 249 --degrees 90" \
  "ffmpeg rotate=PI/2" \
  "ffmpeg -v error -y -i $pictures_work -vf rotate=PI/2 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/pictures_peer.avi" \
  "cp $pictures_in $pictures_work"
rm -f "$pictures_work" "$BENCH_DIR/pictures_ours.avi" "$BENCH_DIR/pictures_peer.avi"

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
