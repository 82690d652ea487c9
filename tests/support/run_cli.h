#pragma once

// Runs aviedit-cli as a black box. A test target that includes this defines AVIEDIT_CLI_PATH,
// the program's path.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace aviedit::testing {

struct CliResult {
  int status = -1;  // the exit status, or -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error
};

// Starts aviedit-cli with `args` (no shell between: every argument reaches it as it is) in
// the folder `cwd`, standard input from /dev/null, and waits for it. Standard output and
// standard error go to files of another folder, so that `cwd` holds only what the command
// wrote.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd) {
  TempDir scratch;
  const std::string out_path = scratch / "out";
  const std::string err_path = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> words{AVIEDIT_CLI_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  CliResult r;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, AVIEDIT_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
  }
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  const std::vector<std::uint8_t> out = ReadAll(out_path);
  const std::vector<std::uint8_t> err = ReadAll(err_path);
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  return r;
}

}  // namespace aviedit::testing
