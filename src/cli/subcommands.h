#pragma once

#include <CLI/CLI.hpp>

#include "cli/cli_runner.h"

namespace aviedit::cli {

// Each command family adds its subcommands to the program.
void AddViewingCommands(CLI::App& app, CliRunner& runner);
void AddEditingCommands(CLI::App& app, CliRunner& runner);
void AddPictureCommands(CLI::App& app, CliRunner& runner);
void AddEffectCommands(CLI::App& app, CliRunner& runner);
void AddTransitionCommands(CLI::App& app, CliRunner& runner);
void AddCaptionCommands(CLI::App& app, CliRunner& runner);

}  // namespace aviedit::cli
