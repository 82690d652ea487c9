#include "app/job_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "formats/errors.h"

namespace aviedit {

// What the worker hands to the window's thread. The worker fills it under the mutex; the
// window's thread takes from it in the calls the worker queues.
struct JobRunner::Job {
  struct Picture {
    int x = 0;
    int y = 0;
    FrameBuffer picture;
  };

  std::mutex mutex;
  int minimum = 0, maximum = 100, position = 0;
  bool progress_set = false;  // the work has touched the bar
  bool progress_posted = false;
  std::vector<Picture> pictures;
  bool pictures_posted = false;
  // What the work told, in order; `true` marks its closing message.
  std::vector<std::pair<std::string, bool>> messages;
  std::string error;
  bool cancelled = false;
  std::string stopped_outcome;  // what a stopped change in place left, in its own words
};

namespace {

using Clock = std::chrono::steady_clock;

// What a stopped work leaves: a new file is written only once it is whole, so none is;
// a change in place says itself what it left (its journal put the video back), or else has
// changed the frames it reached.
std::string StoppedText(const JobRunner::Output& output, const std::string& outcome) {
  if (!outcome.empty()) return "Stopped; " + outcome + ".\n" + output.path;
  if (output.in_place) {
    return "Stopped\nThe frames before the stop are changed in " + output.path +
           "; the rest are as they were.";
  }
  if (output.path.empty()) return "Stopped\nNothing was written.";
  return "Stopped\nNothing was written; " + output.path + " is as it was.";
}
constexpr auto kProgressInterval = std::chrono::milliseconds(16);

class QueuedReporter : public Reporter {
 public:
  QueuedReporter(std::stop_token stop, std::shared_ptr<JobRunner::Job> job, JobRunner* runner,
                 WindowServices* services)
      : Reporter(std::move(stop)), job_(std::move(job)), runner_(runner), services_(services) {}

  void SetProgress(int minimum, int maximum, int position) override {
    {
      const std::lock_guard lock(job_->mutex);
      job_->minimum = minimum;
      job_->maximum = maximum;
      job_->position = position;
      job_->progress_set = true;
    }
    PostProgress(true);
  }

  void StepProgress(int by) override {
    {
      const std::lock_guard lock(job_->mutex);
      job_->position += by;
      job_->progress_set = true;
    }
    PostProgress(false);
  }

  void Message(const std::string& text) override {
    const std::lock_guard lock(job_->mutex);
    job_->messages.emplace_back(text, false);
  }
  void Done(const std::string& text) override {
    const std::lock_guard lock(job_->mutex);
    job_->messages.emplace_back(text, true);
  }

  void ShowPicture(int x, int y, const FrameBuffer& picture) override {
    bool post = false;
    {
      const std::lock_guard lock(job_->mutex);
      // A picture not yet shown that the new one covers exactly is dropped: the window
      // shows the latest, however fast the work draws.
      auto& queue = job_->pictures;
      std::erase_if(queue, [&](const JobRunner::Job::Picture& p) {
        return p.x == x && p.y == y && p.picture.width() == picture.width() &&
               p.picture.height() == picture.height();
      });
      queue.push_back({x, y, picture});
      post = !job_->pictures_posted;
      job_->pictures_posted = true;
    }
    if (!post) return;
    QMetaObject::invokeMethod(
        runner_,
        [job = job_, services = services_] {
          std::vector<JobRunner::Job::Picture> pictures;
          {
            const std::lock_guard lock(job->mutex);
            pictures.swap(job->pictures);
            job->pictures_posted = false;
          }
          for (const auto& p : pictures) services->Canvas().DrawPicture(p.x, p.y, p.picture);
        },
        Qt::QueuedConnection);
  }

 private:
  // Range changes go at once; steps at most once per interval, the last one when the
  // work ends.
  void PostProgress(bool now) {
    const Clock::time_point t = Clock::now();
    if (!now && t - last_post_ < kProgressInterval) return;
    {
      const std::lock_guard lock(job_->mutex);
      if (job_->progress_posted) return;
      job_->progress_posted = true;
    }
    last_post_ = t;
    QMetaObject::invokeMethod(
        runner_,
        [job = job_, services = services_] {
          int minimum, maximum, position;
          {
            const std::lock_guard lock(job->mutex);
            minimum = job->minimum;
            maximum = job->maximum;
            position = job->position;
            job->progress_posted = false;
          }
          services->SetProgress(minimum, maximum, position);
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<JobRunner::Job> job_;
  JobRunner* runner_;
  WindowServices* services_;
  Clock::time_point last_post_{};
};

}  // namespace

std::string WindowMessage(const std::exception& error) {
  if (const auto* not_avi = dynamic_cast<const NotAviError*>(&error)) {
    return std::string(error.what()) + "\n" + not_avi->file();
  }
  return error.what();
}

JobRunner::JobRunner(WindowServices& services, QObject* parent)
    : QObject(parent), services_(services) {}

JobRunner::~JobRunner() {
  // The worker may still queue calls to this object; they are dropped with it.
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

bool JobRunner::Start(Work work, Output output) {
  if (busy_) return false;
  if (worker_.joinable()) worker_.join();
  output_ = std::move(output);
  busy_ = true;
  emit busyChanged(true);
  auto job = std::make_shared<Job>();
  worker_ = std::jthread([this, job, work = std::move(work)](std::stop_token stop) mutable {
    try {
      QueuedReporter reporter(stop, job, this, &services_);
      work(reporter);
    } catch (const Cancelled& stopped) {
      const std::lock_guard lock(job->mutex);
      job->cancelled = true;
      job->stopped_outcome = stopped.outcome();
    } catch (const std::exception& e) {
      const std::lock_guard lock(job->mutex);
      job->error = WindowMessage(e);
    } catch (...) {
      const std::lock_guard lock(job->mutex);
      job->error = "The command failed.";
    }
    QMetaObject::invokeMethod(
        this, [this, job] { Finish(job); }, Qt::QueuedConnection);
  });
  return true;
}

void JobRunner::Finish(const std::shared_ptr<Job>& job) {
  worker_.join();
  // Pictures and progress still queued are applied before the messages.
  std::vector<Job::Picture> pictures;
  std::vector<std::pair<std::string, bool>> messages;
  std::string error;
  bool cancelled;
  std::string stopped_outcome;
  bool progress_set;
  int minimum, maximum, position;
  {
    const std::lock_guard lock(job->mutex);
    pictures.swap(job->pictures);
    messages = job->messages;
    error = job->error;
    cancelled = job->cancelled;
    stopped_outcome = job->stopped_outcome;
    progress_set = job->progress_set;
    minimum = job->minimum;
    maximum = job->maximum;
    position = job->position;
  }
  for (const auto& p : pictures) services_.Canvas().DrawPicture(p.x, p.y, p.picture);
  if (progress_set) services_.SetProgress(minimum, maximum, position);
  busy_ = false;
  emit busyChanged(false);
  if (cancelled) {
    services_.ShowMessage(StoppedText(output_, stopped_outcome));
  } else if (!error.empty()) {
    services_.ShowMessage(error);
  } else {
    for (const auto& [text, closing] : messages) {
      services_.ShowMessage(closing && !output_.path.empty() ? text + "\n" + output_.path : text);
    }
  }
  // The next command starts from an empty bar.
  services_.SetProgress(0, 100, 0);
}

void JobRunner::RequestStop() {
  if (busy_) worker_.request_stop();
}

bool JobRunner::WaitUntilIdle(int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (busy_ && timer.elapsed() < timeout_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (busy_) QThread::msleep(1);
  }
  return !busy_;
}

}  // namespace aviedit
