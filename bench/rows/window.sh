# The window on the offscreen platform: a step (key press to painted frame) at 640x480 and
# 1920x1080, and frames painted per second while playing a 1920x1080 video for 10 seconds.
# These rows have targets instead of peers: at most 40 ms a step, at least 25 fps.
window_small="$BENCH_DIR/window_640x480.avi"
window_large="$BENCH_DIR/window_1920x1080.avi"
bench_video "$window_small" 640 480 100
bench_video "$window_large" 1920 1080 260
cat "$window_small" "$window_large" >/dev/null

window_target_row() {
  local row=$1 value=$2 target=$3 ok=$4
  printf '%-44s %12s   %-26s %12s %8s\n' "$row" "$value" "target" "$target" "$ok"
}
for video in "$window_small" "$window_large"; do
  size=$(basename "$video" .avi)
  size=${size#window_}
  read -r mean worst < <("$BENCH_BIN/../src/app/window_bench" step "$video" 50 2>/dev/null)
  window_target_row "window step $size (mean; worst $worst ms)" "$mean" "40 ms" \
    "$(awk -v m="$mean" 'BEGIN { print (m <= 40 ? "ok" : "SLOW") }')"
done
fps=$("$BENCH_BIN/../src/app/window_bench" play "$window_large" 10 2>/dev/null)
window_target_row "window playback 1920x1080, 10 s (fps)" "$fps" "25 fps" \
  "$(awk -v f="$fps" 'BEGIN { print (f >= 25 ? "ok" : "SLOW") }')"
