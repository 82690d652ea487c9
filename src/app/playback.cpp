/*
 * Decodes a video on a reader thread that waits until a frame is due, converts it to a QImage and
 * swaps it into `ready_`. A queued `frameReady` then tells the object's own thread, which fetches
 * the frame with `Take`. The two threads share `ready_`, its number and `posted_` under `mutex_`.
 * `Start` and the destructor go through `Stop`, which joins the reader, so two readers never run
 * at once.
 */
#include "app/playback.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stop_token>
#include <utility>

#include "commands/viewing/preview.h"
#include "formats/avi_reader.h"

namespace aviedit {

void ToPaintable(const FrameBuffer& frame, QImage& out) {
  if (out.width() != frame.width() || out.height() != frame.height() ||
      out.format() != QImage::Format_RGB32) {
    out = QImage(frame.width(), frame.height(), QImage::Format_RGB32);
  }
  for (int y = 0; y < frame.height(); ++y) {
    const std::uint8_t* in = frame.row(y);
    auto* pixel = reinterpret_cast<QRgb*>(out.scanLine(y));
    // Rows hold blue, green, red: bytes 10, 20, 30 become qRgb(30, 20, 10).
    for (int x = 0; x < frame.width(); ++x, in += 3) pixel[x] = qRgb(in[2], in[1], in[0]);
  }
}

Playback::Playback(QObject* parent) : QObject(parent) {}

Playback::~Playback() { Stop(); }

void Playback::Start(const std::string& path, int first, double rate) {
  Stop();
  {
    const std::lock_guard lock(mutex_);
    ready_number_ = -1;
    posted_ = false;
    read_ = 0;
    finished_ = false;
  }
  // Tells a `finished` still queued by an earlier run from one of this run.
  const std::uint64_t run = ++run_;
  worker_ = std::jthread([this, path, first, rate, run](std::stop_token stop) {
    Run(std::move(stop), path, first, rate, run);
  });
}

// Blocks until the reader leaves its loop, which can take one frame's wait and decoding.
void Playback::Stop() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  worker_.join();
  finished_ = true;
  // A frame read but not yet painted is dropped: what the window shows next is its own.
  const std::lock_guard lock(mutex_);
  ready_number_ = -1;
}

int Playback::Take(QImage& frame) {
  const std::lock_guard lock(mutex_);
  // Cleared even when no frame is waiting; until then the reader posts no further `frameReady`.
  posted_ = false;
  const int n = ready_number_;
  if (n < 0) return n;
  std::swap(frame, ready_);
  ready_number_ = -1;
  return n;
}

std::int64_t Playback::read_frames() const {
  const std::lock_guard lock(mutex_);
  return read_;
}

void Playback::Run(std::stop_token stop, std::string path, int first, double rate,
                   std::uint64_t run) {
  using Clock = std::chrono::steady_clock;
  QString error;
  try {
    AviReader video(path);
    const bool true_colour = video.header().biCompression == 0 && video.header().biBitCount == 24;
    const int frames = video.frame_count();
    const Clock::time_point start = Clock::now();
    const auto due_at = [&](int n) {
      return start + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(static_cast<double>(n - first) / rate));
    };
    // The frame as read, and as painted: both reused from frame to frame.
    FrameBuffer read(video.width(), video.height());
    QImage back;
    int last = first - 1;
    while (!stop.stop_requested()) {
      // The frame the clock says is due; those passed over are dropped.
      const std::chrono::duration<double> elapsed = Clock::now() - start;
      // With `first` 10 and `rate` 25, 0.5 s gives 10 + floor(12.5) = 22. If 22 was already read,
      // 23 is next, due at 0.52 s.
      const int due =
          std::max(last + 1, first + static_cast<int>(std::floor(elapsed.count() * rate)));
      if (due >= frames) break;
      if (Clock::now() < due_at(due)) std::this_thread::sleep_until(due_at(due));
      // A stop request does not cut the sleep short, so it is checked again before decoding.
      if (stop.stop_requested()) break;
      if (true_colour) {
        video.ReadFrame(due, read);
      } else {
        read = viewing::PreviewFrame(video, due);
      }
      ToPaintable(read, back);
      last = due;
      bool post = false;
      {
        const std::lock_guard lock(mutex_);
        // `back` now holds the previous buffer, taken or not, and the next frame overwrites it.
        std::swap(back, ready_);
        ready_number_ = due;
        ++read_;
        post = !posted_;
        posted_ = true;
      }
      if (post) QMetaObject::invokeMethod(this, &Playback::frameReady, Qt::QueuedConnection);
    }
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
  }
  if (stop.stop_requested()) return;  // stopped by the window, which knows
  // Queued behind this run's `frameReady` calls; an empty `error` means the end was reached.
  QMetaObject::invokeMethod(
      this,
      [this, error, run] {
        // A run that has since been followed by another says nothing.
        if (run == run_) emit finished(error);
      },
      Qt::QueuedConnection);
}

}  // namespace aviedit
