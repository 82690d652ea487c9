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

// A file that is not a RIFF AVI: the text is "Nem Avi file!" alone, as every command says
// it, and the file's name is kept beside it for a window that shows it on a second line.
class NotAviError : public Error {
 public:
  explicit NotAviError(std::string file) : Error("Nem Avi file!"), file_(std::move(file)) {}
  [[nodiscard]] const std::string& file() const { return file_; }

 private:
  std::string file_;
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
