#include "cli/subcommands.h"

namespace aviedit::cli {

void AddTransitionCommands(CLI::App& /*app*/, CliRunner& /*runner*/) {}

}  // namespace aviedit::cli
