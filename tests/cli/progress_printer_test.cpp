// aviedit-cli's progress line, drawn with a clock the test moves: the frames, the percentage
// and the time left, how often it is redrawn, and the last frame always drawn.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/progress_printer.h"

namespace aviedit::cli {
namespace {

using namespace std::chrono_literals;

// A printer whose clock stands still until the test moves it, and whose lines are kept.
struct Printed {
  explicit Printed(bool terminal)
      : printer(
            terminal, [this](const std::string& text) { pieces.push_back(text); },
            [this] { return now; }) {}
  // Moves the clock to `at` after the start and steps the work by `by` frames.
  void StepAt(std::chrono::milliseconds at, int by) {
    now = ProgressPrinter::Clock::time_point{} + at;
    printer.Step(by);
  }
  ProgressPrinter::Clock::time_point now{};
  std::vector<std::string> pieces;
  ProgressPrinter printer;
};

TEST(ProgressPrinter, TellsTheFramesThePercentageAndTheTimeLeft) {
  Printed p(false);
  p.printer.Start(0, 250, 0);
  p.StepAt(2600ms, 120);  // 130 frames left at 120 in 2.6 s: 2.82 s
  p.StepAt(2700ms, 10);   // within a second of the last line: not drawn
  p.StepAt(3600ms, 10);   // 110 left at 140 in 3.6 s: 2.83 s
  p.StepAt(3700ms, 110);  // the last frame is drawn at once
  EXPECT_EQ(p.pieces, (std::vector<std::string>{
                          "frame 0/250    0%  ETA --:--\n",
                          "frame 120/250   48%  ETA 0:03\n",
                          "frame 140/250   56%  ETA 0:03\n",
                          "frame 250/250  100%  ETA 0:00\n",
                      }));
}

TEST(ProgressPrinter, TheTimeLeftIsMinutesAndTwoDigitSeconds) {
  struct Case {
    std::chrono::milliseconds elapsed;  // at frame 90 of 100: a ninth of it is left
    const char* eta;
  };
  const Case cases[] = {
      {1000ms, "0:00"},     {9000ms, "0:01"},      {63000ms, "0:07"},  {81000ms, "0:09"},
      {85500ms, "0:10"},    {531000ms, "0:59"},    {540000ms, "1:00"}, {657000ms, "1:13"},
      {6786000ms, "12:34"}, {32400000ms, "60:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eta);
    Printed p(false);
    p.printer.Start(100, 200, 100);
    p.StepAt(c.elapsed, 90);
    ASSERT_EQ(p.pieces.size(), 2u);
    EXPECT_EQ(p.pieces[1], std::string("frame 90/100   90%  ETA ") + c.eta + "\n");
  }
}

TEST(ProgressPrinter, OnATerminalRedrawsInPlaceTenTimesASecondAtMost) {
  Printed p(true);
  p.printer.Start(0, 4, 0);
  p.StepAt(50ms, 1);   // too soon after the first
  p.StepAt(150ms, 1);  // 2 done in 0.15 s, 2 left: 0.15 s
  p.StepAt(200ms, 0);  // no frame more: nothing
  p.StepAt(900ms, 0);
  p.printer.EndLine();
  p.printer.EndLine();  // nothing drawn since: no empty line
  p.StepAt(1000ms, 2);
  p.printer.EndLine();
  EXPECT_EQ(p.pieces, (std::vector<std::string>{
                          "\rframe 0/4    0%  ETA --:--\033[K",
                          "\rframe 2/4   50%  ETA 0:00\033[K",
                          "\n",
                          "\rframe 4/4  100%  ETA 0:00\033[K",
                          "\n",
                      }));
}

TEST(ProgressPrinter, AWorkOfNoFramesIsWholeAtOnce) {
  Printed p(false);
  p.printer.Start(5, 5, 5);
  EXPECT_EQ(p.pieces, std::vector<std::string>{"frame 0/0  100%  ETA --:--\n"});
}

}  // namespace
}  // namespace aviedit::cli
