#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit {

// Where a work puts what it makes, for the closing messages: `path` (empty: not known)
// is a new file, or with `in_place` the video the work changes.
struct JobOutput {
  std::string path;
  bool in_place = false;
};

// The text the window shows for an error that ends a command: its message, and for a file
// that is not an AVI the file's name on a second line.
[[nodiscard]] std::string WindowMessage(const std::exception& error);

// Runs a command's work on a worker thread while the window stays live. What the work
// reports reaches the window's thread through queued calls: progress (at most one update
// per frame of the screen), pictures for the canvas, and the closing messages, which are
// shown when the work ends, the closing one with the output's path on a second line. An
// Error ends the work with its message; a stop request (RequestStop) ends it with
// "Stopped" and what became of the output. The bar is reset once the messages are read.
class JobRunner : public QObject {
  Q_OBJECT

 public:
  // `services` receives the progress, the pictures and the messages; it must outlive the
  // runner.
  explicit JobRunner(WindowServices& services, QObject* parent = nullptr);
  ~JobRunner() override;

  [[nodiscard]] bool busy() const { return busy_; }
  using Output = JobOutput;

  // Starts the work unless one is running; returns whether it started.
  [[nodiscard]] bool Start(Work work, Output output = JobOutput());
  // Asks the running work to stop at its next check.
  void RequestStop();
  // Runs the event loop until no work runs or `timeout_ms` have passed; true when idle.
  [[nodiscard]] bool WaitUntilIdle(int timeout_ms = 60000);

  struct Job;

 signals:
  void busyChanged(bool busy);

 private:
  void Finish(const std::shared_ptr<Job>& job);

  WindowServices& services_;
  bool busy_ = false;
  Output output_;
  std::jthread worker_;
};

}  // namespace aviedit
