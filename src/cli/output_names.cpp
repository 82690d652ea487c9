#include "cli/output_names.h"

#include <string>

namespace aviedit::cli {

const CLI::Validator& OutputName() {
  static const CLI::Validator validator(
      [](std::string& text) {
        if (text == "-") text = "/dev/stdout";
        return std::string();
      },
      "");
  return validator;
}

}  // namespace aviedit::cli
