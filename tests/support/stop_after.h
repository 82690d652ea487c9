#pragma once

#include <stop_token>

#include "commands/core/reporter.h"

namespace aviedit::testing {

// The stop source of a StopAfter, a base of its own so that it exists before the reporter
// takes its token.
struct OwnStopSource {
  std::stop_source stop_source;
};

// A reporter that asks for a stop once `frames` frames have been done, as a user pressing
// Cancel part of the way through; its position then tells how far the work went.
class StopAfter : private OwnStopSource, public RecordingReporter {
 public:
  explicit StopAfter(int frames)
      : RecordingReporter(stop_source.get_token()), frames_left_(frames) {}
  void StepProgress(int by) override {
    RecordingReporter::StepProgress(by);
    if (--frames_left_ == 0) stop_source.request_stop();
  }

 private:
  int frames_left_;
};

}  // namespace aviedit::testing
