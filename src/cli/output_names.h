#pragma once

#include <CLI/CLI.hpp>

namespace aviedit::cli {

// The check every -o option carries: "-" stands for standard output, which is written as
// it is, in one pass (a file named "-" is still reached as "./-").
[[nodiscard]] const CLI::Validator& OutputName();

}  // namespace aviedit::cli
