/*
 * Supplies the help footers and the messages for a command line that cannot be used. Before the
 * parse, the words are walked against the tree of subcommands, and an unknown one is compared with
 * the names at that level by edit distance to suggest the nearest. Errors from the parse itself
 * are printed in the same prefixed style and reduced to a single exit status.
 */
#include "cli/usage.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

namespace aviedit::cli {
namespace {

// Counts the fewest letters to insert, delete or replace to turn a into b, keeping one row of the
// table: after pass i, row[j] is the distance from the first i letters of a to the first j of b.
// Swapped letters count as two changes, so "jion" is 2 away from "join".
[[nodiscard]] std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous pass's value one column to the left, which row[j - 1] has lost by the
    // time it is needed.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The three choices are deleting a letter of a, inserting a letter of b, and replacing one,
      // which is free when the letters are equal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

void AddExamples(CLI::App& app) {
  static const std::map<std::string, std::string> examples{
      {"info", "aviedit-cli info clip.avi --json"},
      {"frame", "aviedit-cli frame clip.avi 120 -o still.bmp"},
      {"colour-key", "aviedit-cli colour-key clip.avi sky.bmp --key 0,255,0 -o keyed.bmp"},
      {"join", "aviedit-cli join a.avi b.avi -o both.avi"},
      {"split", "aviedit-cli split clip.avi --at 4 -d parts"},
      {"resize", "aviedit-cli resize clip.avi --width 320 --height 240 -o small.avi"},
      {"transition", "aviedit-cli transition wipe a.avi b.avi --length 50 -o ab.avi"},
      {"caption", "aviedit-cli caption clip.avi --text 'Hello' --x 10 --y 10 -o titled.avi"},
      {"subtitles", "aviedit-cli subtitles clip.avi lines.sub --color #FFFF00 -o subbed.avi"},
      {"blend", "aviedit-cli picture blend end.bmp start.bmp --seconds 3 -o fade.avi"},
      {"hue", "aviedit-cli picture hue photo.bmp --amount 60 -o glow.avi"},
      {"edges", "aviedit-cli effect edges clip.avi --start 0 --end 24"},
      {"gray", "aviedit-cli effect gray clip.avi --start 0 --end 99"},
      {"rotate", "aviedit-cli effect rotate clip.avi --degrees 180 --end 49"},
      {"blur", "aviedit-cli effect blur clip.avi --radius 2 --start 10 --end 20"},
      {"undo", "aviedit-cli undo clip.avi"},
  };
  const std::string statuses =
      "Exit status: 0 done, 1 refused or failed, 2 usage error, 130 interrupted.";
  // The empty filter makes CLI11 return all subcommands; the call without an argument would give
  // only those already parsed, and none are at this point.
  for (CLI::App* command : app.get_subcommands({})) {
    std::vector<CLI::App*> kinds = command->get_subcommands({});
    // A command without kinds stands in for itself, so one loop serves both shapes.
    if (kinds.empty()) kinds.push_back(command);
    for (CLI::App* kind : kinds) {
      const auto example = examples.find(kind->get_name());
      std::string text = example == examples.end() ? "" : "Example:\n  " + example->second;
      // The picture kinds share their names with effects: their examples are their own.
      if (command->get_name() == "picture" && kind->get_name() != "blend" &&
          kind->get_name() != "hue") {
        // The map's edges, gray, rotate and blur entries show the effect command, so here the text
        // is built from the name: "picture gray" gets "aviedit-cli picture gray photo.bmp -o
        // gray.avi".
        text = "Example:\n  aviedit-cli picture " + kind->get_name() + " photo.bmp -o " +
               kind->get_name() + ".avi";
      }
      // A name with no entry in the map, such as repair, gets the statuses alone, without blank
      // lines before them.
      kind->footer(text + (text.empty() ? "" : "\n\n") + statuses);
    }
    // True only for a command that has kinds. Its own help gets the statuses, as the examples
    // belong to the kinds.
    if (command != kinds.front()) command->footer(statuses);
  }
}

// The limit grows with the word: up to 4 letters allow 2 changes and 10 letters allow 5. With no
// subcommands the result is empty.
std::optional<std::string> NearestName(const std::string& word, const CLI::App& parent) {
  std::string nearest;
  std::size_t best = 0;
  for (const CLI::App* sub : parent.get_subcommands({})) {
    const std::size_t distance = EditDistance(word, sub->get_name());
    // The strict comparison keeps the earlier subcommand when two are equally near.
    if (nearest.empty() || distance < best) {
      nearest = sub->get_name();
      best = distance;
    }
  }
  // A name that shares too little with the word is no suggestion.
  if (nearest.empty() || best > std::max<std::size_t>(2, word.size() / 2)) return std::nullopt;
  return nearest;
}

std::optional<std::string> UnknownSubcommand(const CLI::App& app, int argc,
                                             const char* const* argv) {
  const CLI::App* current = &app;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // After "--" the parser takes every word as a positional argument, so no subcommand can
    // follow.
    if (word == "--") return std::nullopt;
    // A lone "-" is not an option, hence the length test.
    if (word.size() > 1 && word.front() == '-') {
      // An option of the subcommand reached so far; one that takes a value takes the next
      // word, unless it came with "=".
      const std::string name = word.substr(0, word.find('='));
      const CLI::Option* option = current->get_option_no_throw(name);
      // In "--threads 4 join" the 4 has to be skipped or it would be taken for a subcommand;
      // "--threads=4" already carries its value. Flags expect no value and skip nothing.
      if (option != nullptr && option->get_expected_min() > 0 &&
          word.find('=') == std::string::npos) {
        ++i;
      }
      continue;
    }
    if (current->get_subcommands({}).empty() || current->get_require_subcommand_min() == 0) {
      return std::nullopt;  // a positional argument: subcommands end here
    }
    const CLI::App* sub = nullptr;
    for (const CLI::App* candidate : current->get_subcommands({})) {
      if (candidate->check_name(word)) sub = candidate;
    }
    if (sub == nullptr) {
      // The level is named too: "effect blurr" is reported as no subcommand of "aviedit-cli
      // effect", and blur is suggested.
      const std::string where =
          current == &app ? std::string("aviedit-cli") : "aviedit-cli " + current->get_name();
      if (const auto nearest = NearestName(word, *current)) {
        return "'" + word + "' is not a subcommand of " + where + "; did you mean '" + *nearest +
               "'?";
      }
      std::string names;
      for (const CLI::App* candidate : current->get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + candidate->get_name();
      }
      return "'" + word + "' is not a subcommand of " + where + " (" + names + ")";
    }
    // Later words are checked one level down: "effect blur clip.avi" goes from the program to
    // effect to blur, and the walk ends at clip.avi because blur has no subcommands.
    current = sub;
  }
  return std::nullopt;
}

// CLI11 reports help and version as parse errors with exit code 0. Its other codes differ by the
// kind of error, and all of them become 2 here.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == 0) {
    // Help or version: CLI11 prints them on standard output.
    return app.exit(error) == 0 ? 0 : 2;
  }
  std::cerr << kMessagePrefix << error.what() << '\n'
            << kMessagePrefix << "run 'aviedit-cli --help' for the usage\n";
  return 2;
}

}  // namespace aviedit::cli
