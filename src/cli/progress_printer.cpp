/*
 * Turns position changes into progress text. Start and Step update the position and both go
 * through Draw, which decides whether enough time has passed to write. EndLine closes the current
 * line and clears the drawing state, so the next Draw writes at once.
 */
#include "cli/progress_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace aviedit::cli {
namespace {

// The time left: minutes and two digits of seconds ("0:07", "12:30").
[[nodiscard]] std::string RemainingTime(long seconds) {
  return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
         std::to_string(seconds % 60);
}

}  // namespace

// started_ can call now_() because members are initialised in the order the class declares them,
// and now_ stands before it.
ProgressPrinter::ProgressPrinter(bool terminal, std::function<void(const std::string&)> write,
                                 std::function<Clock::time_point()> now)
    : terminal_(terminal), write_(std::move(write)), now_(std::move(now)), started_(now_()) {}

void ProgressPrinter::Start(int minimum, int maximum, int position) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = position;
  started_ = now_();
  Draw();
}

void ProgressPrinter::Step(int by) {
  position_ += by;
  Draw();
}

void ProgressPrinter::EndLine() {
  if (shown_ && terminal_) write_("\n");
  shown_ = false;
  last_done_ = -1;
}

void ProgressPrinter::Draw() {
  const long total = static_cast<long>(maximum_) - minimum_;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires, even when
  // maximum is less than minimum.
  const long done = std::clamp(static_cast<long>(position_) - minimum_, 0L, std::max(total, 0L));
  const Clock::time_point now = now_();
  const auto every = terminal_ ? std::chrono::milliseconds(100) : std::chrono::seconds(1);
  // The first drawing and the final count pass the time limit; the next test then stops the same
  // count from being written twice.
  if (done != total && shown_ && now - last_drawn_ < every) return;
  if (done == last_done_) return;
  last_done_ = done;
  last_drawn_ = now;
  const int percent = total <= 0 ? 100 : static_cast<int>(100 * done / total);
  std::string eta = "--:--";
  if (done > 0) {
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    // For example, 120 of 250 frames in 3 seconds gives 3 * 130 / 120 = 3.25, shown as 0:03.
    eta = RemainingTime(
        std::lround(elapsed * static_cast<double>(total - done) / static_cast<double>(done)));
  }
  char line[128];
  std::snprintf(line, sizeof line, "%sframe %ld/%ld  %3d%%  ETA %s%s", terminal_ ? "\r" : "", done,
                total, percent, eta.c_str(), terminal_ ? "\033[K" : "\n");
  write_(line);
  shown_ = true;
}

}  // namespace aviedit::cli
