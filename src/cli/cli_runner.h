#pragma once

#include <functional>
#include <string>

#include "commands/core/reporter.h"

namespace aviedit::cli {

// Runs a command's work for aviedit-cli: on a worker thread, with a progress bar on
// standard error when it is a terminal, messages on standard error, and Ctrl+C or a
// termination signal turned into a stop request (a new output is then not written).
class CliRunner {
 public:
  bool quiet = false;
  // The number of threads the work may use; 0 keeps the default (see ThreadCount).
  int threads = 0;

  // Runs the work and records the exit status: 0 done, 1 refused or failed,
  // 130 stopped by a signal.
  void Run(const std::function<void(Reporter&)>& work);
  [[nodiscard]] int exit_status() const { return exit_status_; }

 private:
  int exit_status_ = 0;
};

}  // namespace aviedit::cli
