#include "cli/subcommands.h"

namespace aviedit::cli {

void AddEffectCommands(CLI::App& /*app*/, CliRunner& /*runner*/) {}

}  // namespace aviedit::cli
