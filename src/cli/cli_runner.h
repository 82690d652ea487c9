#pragma once

#include <functional>
#include <string>
#include <vector>

#include <utility>

#include "commands/core/reporter.h"

namespace aviedit::cli {

// Runs a command's work for aviedit-cli: on a worker thread, with its progress on standard
// error when that is a terminal ("frame 120/250  48%  ETA 0:03"), messages and warnings on
// standard error after "aviedit-cli: ", and Ctrl+C or a termination signal turned into a
// stop request (a new output is then not written).
class CliRunner {
 public:
  bool quiet = false;     // no progress and no warnings
  bool progress = false;  // progress even when standard error is no terminal
  // The number of threads the work may use; 0 keeps the default (see ThreadCount).
  int threads = 0;

  // A warning about the command line (an output's name, a colour), shown before the work
  // runs unless quiet.
  void Warn(std::string text) { warnings_.push_back(std::move(text)); }
  // The files the next command is about: a failure whose message names none of them gets
  // them added, so that every message names its file. Empty names are left out.
  void About(std::vector<std::string> files) { files_ = std::move(files); }

  // Runs the work and records the exit status: 0 done, 1 refused or failed,
  // 130 stopped by a signal.
  void Run(const std::function<void(Reporter&)>& work);
  [[nodiscard]] int exit_status() const { return exit_status_; }

 private:
  int exit_status_ = 0;
  std::vector<std::string> warnings_;
  std::vector<std::string> files_;
};

}  // namespace aviedit::cli
