/*
 * Builds the whole command line, checks its subcommand words and then parses it; the chosen
 * command does its work inside that parse. The exit status comes from the usage checks when
 * parsing stops early, and from the runner otherwise.
 */
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/cli_runner.h"
#include "cli/subcommands.h"
#include "cli/usage.h"
#include "cli/whole_numbers.h"
#include "formats/output_file.h"

int main(int argc, char** argv) {
  using namespace aviedit::cli;
  CLI::App app{
      "aviedit-cli: frame-exact editing of uncompressed 24-bit AVI videos and BMP pictures"};
  app.set_version_flag("--version", "aviedit-cli " AVIEDIT_VERSION);
  app.require_subcommand(1);
  // Must come before the subcommands are added, because each copies this setting when it is
  // created. It lets program options follow the subcommand, as in "join a.avi b.avi --quiet".
  app.fallthrough();
  CliRunner runner;
  app.add_flag("-q,--quiet", runner.quiet, "No progress and no warnings");
  app.add_flag("--progress", runner.progress,
               "Progress on standard error even when it is no terminal");
  app.add_flag_callback(
      "--force", [] { aviedit::ReplaceReadOnlyOutputs(true); },
      "Replace an output that is read-only (refused otherwise)");
  app.add_option("--threads", runner.threads,
                 "How many threads a command works with (default: one for each processor "
                 "it may run on, or OMP_NUM_THREADS)")
      ->transform(WholeNumber())
      ->check(CLI::Range(1, 1024));

  AddViewingCommands(app, runner);
  AddEditingCommands(app, runner);
  AddPictureCommands(app, runner);
  AddEffectCommands(app, runner);
  AddTransitionCommands(app, runner);
  AddCaptionCommands(app, runner);
  app.footer(kProgramFooter);
  // Walks the subcommands that exist at this moment, so every family has to be added first.
  AddExamples(app);

  if (const auto unknown = UnknownSubcommand(app, argc, argv)) {
    std::cerr << kMessagePrefix << *unknown << '\n';
    return 2;
  }
  // CLI11 stores the program's options before it runs a subcommand's callback, so --threads or
  // --force takes effect wherever it stands on the line.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return ReportParseError(app, e);
  }
  return runner.exit_status();
}
