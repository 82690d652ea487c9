#pragma once

// Runs aviedit-cli as a black box. A test target that includes this defines AVIEDIT_CLI_PATH,
// the program's path.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"

namespace aviedit::testing {

struct CliResult {
  int status = -1;  // the exit status, or -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error
};

// One run of aviedit-cli: started with `args` (no shell between: every argument reaches it
// as it is) in the folder `cwd`, standard input from /dev/null. Standard output and standard
// error go to files of another folder, so that `cwd` holds only what the command wrote.
class CliRun {
 public:
  CliRun(const std::vector<std::string>& args, const std::string& cwd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> words{AVIEDIT_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, AVIEDIT_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~CliRun() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      static_cast<void>(Wait());
    }
  }
  CliRun(const CliRun&) = delete;
  CliRun& operator=(const CliRun&) = delete;

  // True until the program has ended and been waited for (false when it never started).
  [[nodiscard]] bool running() {
    if (pid_ < 0 || ended_) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) Ended(raw);
    return !ended_;
  }

  // Sends the program a signal, unless it has ended.
  void Signal(int signal_number) {
    if (running()) ::kill(pid_, signal_number);
  }

  // Waits for the program to end; gives how it ended and what it wrote.
  [[nodiscard]] CliResult Wait() {
    if (pid_ < 0) return result_;
    while (!ended_) {
      int raw = 0;
      if (::waitpid(pid_, &raw, 0) == pid_) Ended(raw);
    }
    const std::vector<std::uint8_t> out = ReadAll(out_path_);
    const std::vector<std::uint8_t> err = ReadAll(err_path_);
    result_.out.assign(out.begin(), out.end());
    result_.err.assign(err.begin(), err.end());
    return result_;
  }

 private:
  void Ended(int raw) {
    ended_ = true;
    if (WIFEXITED(raw)) result_.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) result_.signal = WTERMSIG(raw);
  }

  TempDir scratch_;
  std::string out_path_ = scratch_ / "out";
  std::string err_path_ = scratch_ / "err";
  pid_t pid_ = -1;
  bool ended_ = false;
  CliResult result_;
};

// Runs aviedit-cli to its end (see CliRun).
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd) {
  CliRun run(args, cwd);
  return run.Wait();
}

// Runs aviedit-cli (see CliRun), sends it `signal_number` once `ready()` holds, and waits for
// it to end. `ready` is asked every millisecond, for ten seconds at most, after which the
// signal goes anyway; a program that ends before it is ready gets none.
inline CliResult RunCliAndSignal(const std::vector<std::string>& args, const std::string& cwd,
                                 int signal_number, const std::function<bool()>& ready) {
  CliRun run(args, cwd);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (run.running() && !ready() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.Signal(signal_number);
  return run.Wait();
}

}  // namespace aviedit::testing
