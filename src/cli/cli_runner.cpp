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

}  // namespace

void CliRunner::Run(const std::function<void(Reporter&)>& work) {
  // Signals are taken by this thread alone, so that the worker is never interrupted.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGUSR1);  // the worker's word that it is done
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const pthread_t waiter = pthread_self();

  std::atomic<bool> done = false;
  std::exception_ptr failure;
  bool cancelled = false;
  std::jthread worker([&](std::stop_token stop) {
    try {
      TerminalReporter reporter(stop, !quiet);
      work(reporter);
    } catch (const Cancelled&) {
      cancelled = true;
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    pthread_kill(waiter, SIGUSR1);
  });
  while (!done) {
    const timespec wait{0, 200'000'000};
    const int signal_number = sigtimedwait(&signals, nullptr, &wait);
    if (signal_number > 0 && signal_number != SIGUSR1) worker.request_stop();
  }
  worker.join();
  // Take the wake-up signal (and any late stop request) before unblocking, so that none is
  // delivered with its default action.
  const timespec no_wait{0, 0};
  while (sigtimedwait(&signals, nullptr, &no_wait) > 0) {
  }
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);

  if (cancelled) {
    std::cerr << "Stopped; nothing was written.\n";
    exit_status_ = 1;
  } else if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
    exit_status_ = 1;
  }
}

}  // namespace aviedit::cli
