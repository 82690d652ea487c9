#include "cli/subcommands.h"

namespace aviedit::cli {

void AddCaptionCommands(CLI::App& /*app*/, CliRunner& /*runner*/) {}

}  // namespace aviedit::cli
