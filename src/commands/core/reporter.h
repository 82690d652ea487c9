#pragma once

#include <stop_token>
#include <string>

#include "formats/errors.h"
#include "formats/frame_buffer.h"

namespace aviedit {

// What a command's work gets from whoever runs it: a progress bar, a stop request it polls
// between frames, a place for what it tells the user, and the preview canvas.
class Reporter {
 public:
  explicit Reporter(std::stop_token stop = {}) : stop_(std::move(stop)) {}
  virtual ~Reporter() = default;

  virtual void SetProgress(int minimum, int maximum, int position) = 0;
  virtual void StepProgress(int by = 1) = 0;
  // Something the user is told once the work has ended (the window shows each in a box).
  virtual void Message(const std::string& text) = 0;
  // Something the user should know although the work goes on: a command that changes
  // nothing, a subtitle file none of whose lines shows. The window shows it like a message;
  // the command line marks it as a warning, and leaves it out when asked to be quiet.
  virtual void Warning(const std::string& text) { Message(text); }
  // The work succeeded; `text` is its closing message ("Kesz", "Kesz!"). The window shows
  // it like any message; the command line leaves it out, as its exit status says the same.
  virtual void Done(const std::string& text) = 0;
  // Shows a picture on the window's canvas with its top-left pixel at (x, y).
  virtual void ShowPicture(int /*x*/, int /*y*/, const FrameBuffer& /*picture*/) {}

  // Throws Cancelled when a stop was asked for. Work calls it between frames.
  void CheckStop() const {
    if (stop_.stop_requested()) throw Cancelled();
  }
  [[nodiscard]] const std::stop_token& stop_token() const { return stop_; }

 private:
  std::stop_token stop_;
};

// A reporter that keeps nothing but the messages: for tests and quiet runs.
class RecordingReporter : public Reporter {
 public:
  using Reporter::Reporter;
  void SetProgress(int minimum, int maximum, int position) override {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
  }
  void StepProgress(int by) override { position_ += by; }
  void Message(const std::string& text) override {
    messages_ += messages_.empty() ? text : "\n" + text;
  }
  void Done(const std::string& text) override {
    Message(text);
    done_ = true;
  }

  // Every message and the closing one, a line each, in the order they came.
  [[nodiscard]] const std::string& messages() const { return messages_; }
  [[nodiscard]] bool done() const { return done_; }
  [[nodiscard]] int position() const { return position_; }
  [[nodiscard]] int maximum() const { return maximum_; }
  [[nodiscard]] int minimum() const { return minimum_; }

 private:
  std::string messages_;
  bool done_ = false;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
};

}  // namespace aviedit
