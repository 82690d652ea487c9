#include "cli/cli_runner.h"

#include "cli/progress_printer.h"
#include "cli/usage.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <thread>

#include "formats/errors.h"
#include "formats/rollback_journal.h"
#include "kernels/threads.h"

namespace aviedit::cli {
namespace {

// Shows the progress on standard error as "frame 120/250  48%  ETA 0:03" (see
// ProgressPrinter), when it is a terminal or when forced, and the messages and warnings.
class TerminalReporter : public Reporter {
 public:
  TerminalReporter(std::stop_token stop, bool quiet, bool forced)
      : Reporter(std::move(stop)),
        draw_(!quiet && (forced || ::isatty(STDERR_FILENO) != 0)),
        quiet_(quiet),
        printer_(::isatty(STDERR_FILENO) != 0, [](const std::string& text) {
          std::fputs(text.c_str(), stderr);
          std::fflush(stderr);
        }) {}
  ~TerminalReporter() override { printer_.EndLine(); }

  void SetProgress(int minimum, int maximum, int position) override {
    if (draw_) printer_.Start(minimum, maximum, position);
  }
  void StepProgress(int by) override {
    if (draw_) printer_.Step(by);
  }
  void Message(const std::string& text) override {
    printer_.EndLine();
    PrintLines("", text);
  }
  void Warning(const std::string& text) override {
    if (quiet_) return;
    printer_.EndLine();
    PrintLines("warning: ", text);
  }
  // Success is the exit status; the closing message is not printed.
  void Done(const std::string&) override { printer_.EndLine(); }

 private:
  // Each line of a message is a line of its own, behind the prefix.
  static void PrintLines(const char* kind, const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::cerr << kMessagePrefix << kind << line << '\n';
    }
  }

  bool draw_;
  bool quiet_;
  ProgressPrinter printer_;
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
Outcome RunOnWorker(const std::function<void(Reporter&)>& work, bool quiet, bool forced) {
  const BlockedSignals signals;
  const pthread_t waiter = pthread_self();
  std::atomic<bool> done = false;
  Outcome outcome;
  std::jthread worker([&](std::stop_token stop) {
    try {
      TerminalReporter reporter(stop, quiet, forced);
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
    } catch (const NotAviError& e) {
      // The reader knows which of the files it refused.
      std::cerr << kMessagePrefix << NamingTheFiles(e.what(), {e.file()}) << '\n';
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
  const int status = ReportOutcome(RunOnWorker(recovered_work, quiet, progress), files_);
  if (status != 0) exit_status_ = status;
}

}  // namespace aviedit::cli
