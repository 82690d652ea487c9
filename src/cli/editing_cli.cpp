#include "cli/subcommands.h"

namespace aviedit::cli {

void AddEditingCommands(CLI::App& /*app*/, CliRunner& /*runner*/) {}

}  // namespace aviedit::cli
