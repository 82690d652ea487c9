/*
 * Turns "-" into the path of standard output and warns when a file name's extension does not match
 * the format written; no name is rejected here.
 */
#include "cli/output_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace aviedit::cli {
namespace {

[[nodiscard]] std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The extension is compared as given and only the file's side is lowered, so it must be passed in
// lower case with its dot: "clip.AVI" then matches ".avi".
CLI::Validator OutputName(CliRunner& runner, std::string extension) {
  return CLI::Validator(
      [&runner, extension](std::string& text) {
        if (text == "-") {
          text = "/dev/stdout";
          return std::string();
        }
        const std::filesystem::path path(text);
        const bool stream = text.rfind("/dev/", 0) == 0;
        if (!stream && Lowered(path.extension().string()) != extension) {
          const std::string kind = extension == ".bmp" ? "a BMP picture" : "an AVI video";
          runner.Warn(text + ": written as " + kind +
                      " whatever its name says (it does not end in " + extension + ")");
        }
        // An empty text means success to CLI11, so the parse goes on even after a warning.
        return std::string();
      },
      "");
}

}  // namespace aviedit::cli
