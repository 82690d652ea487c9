/*
 * Asks for a subtitle file's encoding when its bytes leave it open, and reduces the answer to a
 * trimmed name, or to an empty string for the default guess.
 */
#include "commands/captions/caption_encoding_question.h"

#include <algorithm>
#include <cctype>

#include "commands/captions/subtitle_file.h"

namespace aviedit::captions {
namespace {

constexpr const char* kTitle = "Kodolas bekerese";
constexpr const char* kGuess = "Windows-1250";

}  // namespace

std::string SubtitleEncodingFromAnswer(const std::string& answer) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if_not(answer.begin(), answer.end(), blank);
  // base() is one past the last character that is not blank. In an answer of blanks alone `first`
  // is the end and `last` the beginning, so the name becomes empty.
  const auto last = std::find_if_not(answer.rbegin(), answer.rend(), blank).base();
  const std::string name = first < last ? std::string(first, last) : std::string();
  const std::string guess = kGuess;
  const bool is_guess =
      std::equal(name.begin(), name.end(), guess.begin(), guess.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
  return is_guess ? std::string() : name;
}

std::string AskSubtitleEncoding(WindowServices& services, const std::string& path) {
  if (!SubtitleFile::EncodingIsGuessed(path)) return {};
  return SubtitleEncodingFromAnswer(services.InputBox(kTitle, kTitle, kGuess));
}

}  // namespace aviedit::captions
