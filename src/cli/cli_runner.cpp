#include "cli/cli_runner.h"

#include "cli/usage.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <thread>

#include "formats/rollback_journal.h"
#include "kernels/threads.h"

namespace aviedit::cli {
namespace {

// Shows the progress on standard error as "frame 120/250  48%  ETA 0:03": redrawn in
// place on a terminal, a few times a second, and a line a second when it is forced onto
// something else.
class TerminalReporter : public Reporter {
 public:
  TerminalReporter(std::stop_token stop, bool draw, bool forced)
      : Reporter(std::move(stop)),
        terminal_(::isatty(STDERR_FILENO) != 0),
        draw_(forced || (draw && terminal_)) {}
  ~TerminalReporter() override { EndLine(); }

  void SetProgress(int minimum, int maximum, int position) override {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    started_ = Clock::now();
    Draw();
  }
  void StepProgress(int by) override {
    position_ += by;
    Draw();
  }
  void Message(const std::string& text) override {
    EndLine();
    std::cerr << kMessagePrefix << text << '\n';
  }
  // Success is the exit status; the closing message is not printed.
  void Done(const std::string&) override { EndLine(); }

 private:
  using Clock = std::chrono::steady_clock;

  void Draw() {
    if (!draw_) return;
    const long total = static_cast<long>(maximum_) - minimum_;
    const long done = std::clamp(static_cast<long>(position_) - minimum_, 0L, std::max(total, 0L));
    const Clock::time_point now = Clock::now();
    const auto every = terminal_ ? std::chrono::milliseconds(100) : std::chrono::seconds(1);
    if (done != total && shown_ && now - last_drawn_ < every) return;
    if (done == last_done_) return;
    last_done_ = done;
    last_drawn_ = now;
    const int percent = total <= 0 ? 100 : static_cast<int>(100 * done / total);
    std::string eta = "--:--";
    if (done > 0) {
      const double elapsed = std::chrono::duration<double>(now - started_).count();
      const long seconds =
          std::lround(elapsed * static_cast<double>(total - done) / static_cast<double>(done));
      eta = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
            std::to_string(seconds % 60);
    }
    std::fprintf(stderr, "%sframe %ld/%ld  %3d%%  ETA %s%s", terminal_ ? "\r" : "", done, total,
                 percent, eta.c_str(), terminal_ ? "\033[K" : "\n");
    std::fflush(stderr);
    shown_ = true;
  }
  void EndLine() {
    if (shown_ && terminal_) std::fputs("\n", stderr);
    shown_ = false;
    last_done_ = -1;
  }

  bool terminal_;
  bool draw_;
  bool shown_ = false;
  int minimum_ = 0, maximum_ = 100, position_ = 0;
  long last_done_ = -1;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_drawn_{};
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

// How a work ended: done, stopped (with what the work left, when it says), or failed with
// an exception.
struct Outcome {
  bool cancelled = false;
  std::string stopped_outcome;
  std::exception_ptr failure;
};

// Runs the work on a worker thread while this one waits for the signals that stop it.
Outcome RunOnWorker(const std::function<void(Reporter&)>& work, bool draw_progress, bool forced) {
  const BlockedSignals signals;
  const pthread_t waiter = pthread_self();
  std::atomic<bool> done = false;
  Outcome outcome;
  std::jthread worker([&](std::stop_token stop) {
    try {
      TerminalReporter reporter(stop, draw_progress, forced);
      work(reporter);
    } catch (const Cancelled& stopped) {
      outcome.cancelled = true;
      outcome.stopped_outcome = stopped.outcome();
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

// `message`, with the files it is about added when it names none of them.
std::string NamingTheFiles(const std::string& message, const std::vector<std::string>& files) {
  std::string named;
  for (const std::string& file : files) {
    if (file.empty()) continue;
    if (message.find(file) != std::string::npos) return message;
    named += (named.empty() ? "" : ", ") + file;
  }
  return named.empty() ? message : message + " (" + named + ")";
}

// Tells on standard error why a work did not succeed; gives the exit status.
int ReportOutcome(const Outcome& outcome, const std::vector<std::string>& files) {
  if (outcome.cancelled) {
    std::cerr << kMessagePrefix
              << (outcome.stopped_outcome.empty()
                      ? std::string("stopped; nothing was written")
                      : NamingTheFiles("stopped; " + outcome.stopped_outcome, files))
              << '\n';
    return kInterruptedStatus;
  }
  if (outcome.failure) {
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::exception& e) {
      std::cerr << kMessagePrefix << NamingTheFiles(e.what(), files) << '\n';
    }
    return 1;
  }
  return 0;
}

}  // namespace

void CliRunner::Run(const std::function<void(Reporter&)>& work) {
  if (threads > 0) SetThreadCount(threads);
  if (!quiet) {
    for (const std::string& warning : warnings_) {
      std::cerr << kMessagePrefix << "warning: " << warning << '\n';
    }
  }
  // A change that a crash cut short is rolled back, with a word, before the command reads.
  const auto recovered_work = [&](Reporter& reporter) {
    for (const std::string& file : files_) {
      if (file.empty()) continue;
      if (const auto note = RecoverInterruptedChange(file)) reporter.Message(*note);
    }
    work(reporter);
  };
  const int status = ReportOutcome(RunOnWorker(recovered_work, !quiet, progress && !quiet), files_);
  if (status != 0) exit_status_ = status;
}

}  // namespace aviedit::cli
