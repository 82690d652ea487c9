#pragma once

#include <QImage>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "formats/frame_buffer.h"

namespace aviedit {

// A frame as the window paints it without converting it: 32-bit RGB. `out` is reused when
// it has the frame's size.
void ToPaintable(const FrameBuffer& frame, QImage& out);

// Plays a video at its rate: a reader thread decodes the frame that is due by the clock
// into buffers it reuses, in the form the window paints as it is, and hands it over by
// swapping buffers, so that a frame is never copied between the threads. When the window falls
// behind, the frames it had no time for are dropped: the picture keeps time and never lags.
// `frameReady` is emitted on the window's thread; `Take` then gives the newest frame and its
// number.
class Playback : public QObject {
  Q_OBJECT

 public:
  explicit Playback(QObject* parent = nullptr);
  ~Playback() override;

  // Plays `path` from frame `first` at `rate` frames a second until its last frame.
  void Start(const std::string& path, int first, double rate);
  void Stop();
  [[nodiscard]] bool playing() const { return worker_.joinable() && !finished_; }
  // The newest frame not yet taken and its number, or -1 when none is; the buffer handed
  // back in `frame` is reused for a later frame.
  [[nodiscard]] int Take(QImage& frame);
  // How many frames were shown and dropped since Start.
  [[nodiscard]] std::int64_t read_frames() const;

 signals:
  void frameReady();
  // The last frame was read, or the video could not be read (`error` says why).
  void finished(const QString& error);

 private:
  void Run(std::stop_token stop, std::string path, int first, double rate, std::uint64_t run);

  mutable std::mutex mutex_;
  QImage ready_;
  int ready_number_ = -1;
  bool posted_ = false;
  std::int64_t read_ = 0;
  bool finished_ = false;
  // Counts the runs, on the window's thread: a run's last word names its number.
  std::uint64_t run_ = 0;
  std::jthread worker_;
};

}  // namespace aviedit
