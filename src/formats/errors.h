#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// The user asked the running work to stop. Not an error: only what became of the files is
// shown. A work that changed a file in place says itself what it left ("the video is
// unchanged"); otherwise the outcome is empty and nothing was written.
class Cancelled : public std::exception {
 public:
  Cancelled() = default;
  explicit Cancelled(std::string outcome) : outcome_(std::move(outcome)) {}
  const char* what() const noexcept override { return "Cancelled"; }
  [[nodiscard]] const std::string& outcome() const { return outcome_; }

 private:
  std::string outcome_;
};

}  // namespace aviedit
