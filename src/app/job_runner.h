#pragma once

#include <QObject>
#include <memory>
#include <thread>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"

namespace aviedit {

// Runs a command's work on a worker thread while the window stays live. What the work
// reports reaches the window's thread through queued calls: progress (at most one update
// per frame of the screen), pictures for the canvas, and the closing messages, which are
// shown when the work ends. An Error ends the work with its message; a stop request
// (RequestStop) ends it quietly.
class JobRunner : public QObject {
  Q_OBJECT

 public:
  // `services` receives the progress, the pictures and the messages; it must outlive the
  // runner.
  explicit JobRunner(WindowServices& services, QObject* parent = nullptr);
  ~JobRunner() override;

  [[nodiscard]] bool busy() const { return busy_; }
  // Starts the work unless one is running; returns whether it started.
  [[nodiscard]] bool Start(Work work);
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
  std::jthread worker_;
};

}  // namespace aviedit
