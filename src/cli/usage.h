#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace aviedit::cli {

// What begins every line aviedit-cli writes on standard error.
inline constexpr std::string_view kMessagePrefix = "aviedit-cli: ";

// The end of the program's help: examples and the exit statuses.
inline constexpr const char* kProgramFooter =
    "Examples:\n"
    "  aviedit-cli info clip.avi\n"
    "  aviedit-cli frame clip.avi 120 -o still.bmp\n"
    "  aviedit-cli join a.avi b.avi -o both.avi\n"
    "  aviedit-cli effect gray clip.avi --start 0 --end 99\n"
    "  aviedit-cli frame clip.avi 0 -o - > still.bmp\n"
    "Each subcommand's --help shows an example of its own.\n"
    "\n"
    "Numbers: decimal, or hexadecimal after $ or 0x. Colours: RRGGBB, #RRGGBB or R,G,B.\n"
    "-o - writes to standard output.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed (nothing written), 2 usage error,\n"
    "130 interrupted (SIGINT, SIGTERM or SIGHUP; nothing written).";

// Gives every subcommand's help an example of its use and the exit statuses.
void AddExamples(CLI::App& app);

// The subcommand words of the command line walked as the parser would (options of the
// program and their values skipped): the first word that names no subcommand where one is
// required gives the message "'WORD' is not a subcommand of aviedit-cli; did you mean
// 'NEAREST'?" (or the list of subcommands when none is near). Nothing when every subcommand
// word is known.
[[nodiscard]] std::optional<std::string> UnknownSubcommand(const CLI::App& app, int argc,
                                                           const char* const* argv);

// The subcommand of `parent` nearest to `word` (fewest letters changed, added or removed),
// when it is near enough to be meant.
[[nodiscard]] std::optional<std::string> NearestName(const std::string& word,
                                                     const CLI::App& parent);

// Prints a parse error, or the help or version it stands for, and gives the exit status:
// 0 for help and version, 2 for a usage error.
[[nodiscard]] int ReportParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace aviedit::cli
