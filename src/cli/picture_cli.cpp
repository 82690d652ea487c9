#include "cli/subcommands.h"

namespace aviedit::cli {

void AddPictureCommands(CLI::App& /*app*/, CliRunner& /*runner*/) {}

}  // namespace aviedit::cli
