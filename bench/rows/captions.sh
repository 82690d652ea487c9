# Subtitles burnt into 250 frames of a 640x480 video, against ffmpeg's subtitles filter
# (libass) on the same file; both write rawvideo bgr24 AVI. The MicroDVD file's first line
# is the frame-rate header (25), which both take as the rate the file was timed for; the SRT
# file holds the same cues by time. Our captions are drawn at a size near libass's own.
# The outlined rows ask both for a 1-pixel outline; libass always smooths its glyphs, which
# the antialiased row asks of ours too.
captions_video="$BENCH_DIR/captions_640x480.avi"
captions_subtitles="$BENCH_DIR/captions.sub"
captions_srt="$BENCH_DIR/captions.srt"
bench_video "$captions_video" 640 480 250
{
  printf '{1}{1}25\r\n'
  for k in $(seq 0 9); do
    printf '{%d}{%d}Caption number %d: the quick brown fox\r\n' $((k * 25)) $((k * 25 + 20)) "$k"
  done
} >"$captions_subtitles"
{
  for k in $(seq 0 9); do
    printf '%d\r\n00:00:%02d,000 --> 00:00:%02d,840\r\nCaption number %d: the quick brown fox\r\n\r\n' \
      $((k + 1)) "$k" "$k" "$k"
  done
} >"$captions_srt"

bench_compare "subtitles 640x480, 250 frames" \
  "$AVIEDIT_CLI --quiet subtitles $captions_video $captions_subtitles --seconds 10 --size 18 --color ffffff -o $BENCH_DIR/captions_ours.avi" \
  "ffmpeg subtitles filter" \
  "ffmpeg -v error -y -i $captions_video -vf subtitles=$captions_subtitles -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi"
# The same with the peer's output synced to the disk, as ours is before it is put in place.
bench_compare "subtitles 640x480, 250 frames" \
  "$AVIEDIT_CLI --quiet subtitles $captions_video $captions_subtitles --seconds 10 --size 18 --color ffffff -o $BENCH_DIR/captions_ours.avi" \
  "ffmpeg subtitles filter, then synced" \
  "ffmpeg -v error -y -i $captions_video -vf subtitles=$captions_subtitles -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi && sync $BENCH_DIR/captions_peer.avi"
if ! bench_quick; then
  bench_compare "caption 640x480, 250 frames" \
    "$AVIEDIT_CLI --quiet caption $captions_video --text 'The quick brown fox' --x 20 --y 400 --seconds 10 --size 18 --color ffffff -o $BENCH_DIR/captions_ours.avi" \
    "ffmpeg drawtext" \
    "ffmpeg -v error -y -i $captions_video -vf drawtext=text='The quick brown fox':x=20:y=400:fontsize=24:fontcolor=white -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi"

  bench_compare "subtitles SRT 640x480, 250 frames" \
    "$AVIEDIT_CLI --quiet subtitles $captions_video $captions_srt --seconds 10 --size 18 --color ffffff -o $BENCH_DIR/captions_ours.avi" \
    "ffmpeg subtitles filter" \
    "ffmpeg -v error -y -i $captions_video -vf subtitles=$captions_srt -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi"

  bench_compare "subtitles outlined 640x480, 250 frames" \
    "$AVIEDIT_CLI --quiet subtitles $captions_video $captions_srt --seconds 10 --size 18 --color ffffff --outline 1 -o $BENCH_DIR/captions_ours.avi" \
    "ffmpeg subtitles filter, Outline=1" \
    "ffmpeg -v error -y -i $captions_video -vf subtitles=$captions_srt:force_style=Outline=1 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi"

  bench_compare "subtitles antialiased, outlined 640x480, 250 frames" \
    "$AVIEDIT_CLI --quiet subtitles $captions_video $captions_srt --seconds 10 --size 18 --color ffffff --outline 1 --antialias -o $BENCH_DIR/captions_ours.avi" \
    "ffmpeg subtitles filter, Outline=1" \
    "ffmpeg -v error -y -i $captions_video -vf subtitles=$captions_srt:force_style=Outline=1 -c:v rawvideo -pix_fmt bgr24 $BENCH_DIR/captions_peer.avi"
fi
