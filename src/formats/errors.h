#pragma once

#include <stdexcept>
#include <string>

namespace aviedit {

// Ends a command with a message for the user. Every refusal and every failed file
// operation is one of these; the handler boundary shows the text.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A text that does not parse as a whole number. The command line treats it as a usage
// error; the window shows it like any other error.
class NumberError : public Error {
 public:
  using Error::Error;
};

// The user asked the running work to stop. Not an error: nothing is shown.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Cancelled"; }
};

}  // namespace aviedit
