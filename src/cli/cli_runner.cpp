#include "cli/cli_runner.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <thread>

#include "kernels/threads.h"

namespace aviedit::cli {
namespace {

// Draws "[####    ]  45%" on standard error when it is a terminal.
class TerminalReporter : public Reporter {
 public:
  TerminalReporter(std::stop_token stop, bool draw)
      : Reporter(std::move(stop)), draw_(draw && ::isatty(STDERR_FILENO)) {}
  ~TerminalReporter() override { EndBar(); }

  void SetProgress(int minimum, int maximum, int position) override {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    Draw();
  }
  void StepProgress(int by) override {
    position_ += by;
    Draw();
  }
  void Message(const std::string& text) override {
    EndBar();
    std::cerr << text << '\n';
  }
  // Success is the exit status; the closing message is not printed.
  void Done(const std::string&) override { EndBar(); }

 private:
  void Draw() {
    if (!draw_) return;
    const long span = static_cast<long>(maximum_) - minimum_;
    const int percent =
        span <= 0 ? 100
                  : static_cast<int>(std::clamp(100L * (position_ - minimum_) / span, 0L, 100L));
    if (percent == last_percent_) return;
    last_percent_ = percent;
    const int filled = percent * 30 / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "##############################", 30 - filled,
                 "", percent);
    std::fflush(stderr);
    shown_ = true;
  }
  void EndBar() {
    if (shown_) std::fputs("\n", stderr);
    shown_ = false;
    last_percent_ = -1;
  }

  bool draw_;
  bool shown_ = false;
  int minimum_ = 0, maximum_ = 100, position_ = 0, last_percent_ = -1;
};

// SIGINT, SIGTERM and SIGHUP, which ask the work to stop, and SIGUSR1, the worker's word
// that it is done: blocked while the work runs, by this thread and by the worker it
// starts, so that the worker is never interrupted and this thread takes them by waiting.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigemptyset(&signals_);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
      sigaddset(&signals_, signal_number);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  ~BlockedSignals() {
    // Take the wake-up signal (and any late stop request) before unblocking, so that none
    // is delivered with its default action.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&signals_, nullptr, &no_wait) > 0) {
    }
    pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
  }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

  // Waits a fifth of a second at most; true when a stop was asked for.
  [[nodiscard]] bool WaitForStop() const {
    const timespec wait{0, 200'000'000};
    const int signal_number = sigtimedwait(&signals_, nullptr, &wait);
    return signal_number > 0 && signal_number != SIGUSR1;
  }

 private:
  sigset_t signals_;
};

// How a work ended: done, stopped, or failed with an exception.
struct Outcome {
  bool cancelled = false;
  std::exception_ptr failure;
};

// Runs the work on a worker thread while this one waits for the signals that stop it.
Outcome RunOnWorker(const std::function<void(Reporter&)>& work, bool draw_progress) {
  const BlockedSignals signals;
  const pthread_t waiter = pthread_self();
  std::atomic<bool> done = false;
  Outcome outcome;
  std::jthread worker([&](std::stop_token stop) {
    try {
      TerminalReporter reporter(stop, draw_progress);
      work(reporter);
    } catch (const Cancelled&) {
      outcome.cancelled = true;
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    done = true;
    pthread_kill(waiter, SIGUSR1);
  });
  while (!done) {
    if (signals.WaitForStop()) worker.request_stop();
  }
  worker.join();
  return outcome;
}

// The exit status of a run that a signal stopped, as shells give a program that Ctrl+C ended
// (128 + SIGINT), whichever of the stop signals came.
constexpr int kInterruptedStatus = 130;

// Tells on standard error why a work did not succeed; gives the exit status.
int ReportOutcome(const Outcome& outcome) {
  if (outcome.cancelled) {
    std::cerr << "Stopped; nothing was written.\n";
    return kInterruptedStatus;
  }
  if (outcome.failure) {
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
    return 1;
  }
  return 0;
}

}  // namespace

void CliRunner::Run(const std::function<void(Reporter&)>& work) {
  if (threads > 0) SetThreadCount(threads);
  const int status = ReportOutcome(RunOnWorker(work, !quiet));
  if (status != 0) exit_status_ = status;
}

}  // namespace aviedit::cli
