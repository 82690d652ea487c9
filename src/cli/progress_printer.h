#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace aviedit::cli {

// Draws a work's progress as "frame 120/250  48%  ETA 0:03": on a terminal redrawn in place
// ("\r" before, the rest of the line cleared after) at most ten times a second, elsewhere a
// line at most once a second. The last frame is always drawn. The time left is the time so
// far scaled to the frames left, in minutes and seconds; "--:--" before the first frame.
class ProgressPrinter {
 public:
  using Clock = std::chrono::steady_clock;

  // `write` takes each piece of text drawn; `now` tells the time (a test gives its own).
  ProgressPrinter(bool terminal, std::function<void(const std::string&)> write,
                  std::function<Clock::time_point()> now = Clock::now);

  // The work runs from `minimum` to `maximum` and stands at `position`; the clock starts.
  void Start(int minimum, int maximum, int position);
  void Step(int by);
  // Ends a line drawn in place, so that a message can follow on a line of its own.
  void EndLine();

 private:
  void Draw();

  bool terminal_;
  std::function<void(const std::string&)> write_;
  std::function<Clock::time_point()> now_;
  bool shown_ = false;
  int minimum_ = 0, maximum_ = 100, position_ = 0;
  long last_done_ = -1;
  Clock::time_point started_{};
  Clock::time_point last_drawn_{};
};

}  // namespace aviedit::cli
