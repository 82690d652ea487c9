#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/cli_runner.h"

namespace aviedit::cli {

// The check every -o option carries: "-" stands for standard output, which is written as
// it is, in one pass (a file named "-" is still reached as "./-"). A file name that does
// not end in `extension` (".avi" or ".bmp", in any case) gets a warning: the output is
// written in the command's own format whatever its name says.
[[nodiscard]] CLI::Validator OutputName(CliRunner& runner, std::string extension);

}  // namespace aviedit::cli
