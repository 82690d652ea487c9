#include "commands/core/frame_writing.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace aviedit {
namespace {

// The frames between reading and writing, and the threads that make them. A frame has its
// slot (its place in the run modulo the number of slots) from the moment a thread reads it
// until the calling thread has written it. Reading and writing go on side by side: they
// touch different frames, and the files read and write at positions of their own.
class FrameQueue {
 public:
  FrameQueue(std::int32_t first, std::int32_t count, std::size_t slots, const FrameStep& read,
             const FrameStep& make)
      : next_read_(first),
        next_write_(first),
        end_(first + count),
        first_(first),
        slots_(slots),
        read_(read),
        make_(make),
        made_(slots, false),
        failures_(slots) {}

  // Reads, makes and hands over frames until none is left or the work ends.
  void Work() {
    while (true) {
      std::int32_t frame = 0;
      std::exception_ptr failure;
      {
        // One thread at a time takes the next frame and reads it, so the frames are read in
        // order; the others wait here, asleep, and the writer goes on meanwhile.
        const std::lock_guard reading(reading_);
        {
          std::unique_lock lock(mutex_);
          space_.wait(lock, [&] {
            return ended_ || next_read_ == end_ || next_read_ < next_write_ + Slots();
          });
          if (ended_ || next_read_ == end_) return;
          frame = next_read_++;
        }
        try {
          read_(SlotOf(frame), frame);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      const std::size_t slot = SlotOf(frame);
      if (!failure) {
        try {
          make_(slot, frame);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      const std::lock_guard lock(mutex_);
      failures_[slot] = failure;
      made_[slot] = true;
      ready_.notify_one();
    }
  }

  // Waits for `frame` (the next to write) to be made, then writes it; a failure in reading
  // or making it is thrown here.
  void Write(std::int32_t frame, const FrameStep& write) {
    const std::size_t slot = SlotOf(frame);
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return made_[slot]; });
      if (failures_[slot]) std::rethrow_exception(failures_[slot]);
    }
    // The slot is the writer's alone now: no thread reads into it until it is given back.
    write(slot, frame);
    const std::lock_guard lock(mutex_);
    made_[slot] = false;
    ++next_write_;
    space_.notify_one();
  }

  // Tells the threads to stop taking frames.
  void End() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    space_.notify_all();
  }

 private:
  [[nodiscard]] std::int32_t Slots() const { return static_cast<std::int32_t>(slots_); }
  [[nodiscard]] std::size_t SlotOf(std::int32_t frame) const {
    return static_cast<std::size_t>(frame - first_) % slots_;
  }

  std::mutex reading_;             // held by the thread taking and reading the next frame
  std::mutex mutex_;               // guards everything below
  std::condition_variable space_;  // a slot came free, or the work ended
  std::condition_variable ready_;  // a frame was made (only the writer waits for one)
  std::int32_t next_read_;
  std::int32_t next_write_;
  const std::int32_t end_;
  const std::int32_t first_;
  const std::size_t slots_;
  const FrameStep& read_;
  const FrameStep& make_;
  std::vector<bool> made_;
  std::vector<std::exception_ptr> failures_;
  bool ended_ = false;
};

}  // namespace

std::size_t FrameSlots(int threads) { return static_cast<std::size_t>(std::max(1, threads)) + 2; }

void MakeFramesInOrder(std::int32_t first, std::int32_t count, int threads, Reporter& reporter,
                       const FrameStep& read, const FrameStep& make, const FrameStep& write) {
  const int workers = std::min(std::max(1, threads), std::max(1, count));
  if (workers == 1) {
    for (std::int32_t frame = first; frame < first + count; ++frame) {
      reporter.CheckStop();
      read(0, frame);
      make(0, frame);
      write(0, frame);
      reporter.StepProgress(1);
    }
    return;
  }
  FrameQueue queue(first, count, FrameSlots(threads), read, make);
  std::vector<std::jthread> team;
  // Whatever ends the writing (done, a stop, a failure), the threads are told to end and
  // are joined before the frames' buffers go.
  struct EndTeam {
    FrameQueue& queue;
    std::vector<std::jthread>& team;
    ~EndTeam() {
      queue.End();
      team.clear();
    }
  } end_team{queue, team};
  for (int t = 0; t < workers; ++t) team.emplace_back([&queue] { queue.Work(); });
  for (std::int32_t frame = first; frame < first + count; ++frame) {
    reporter.CheckStop();
    queue.Write(frame, write);
    reporter.StepProgress(1);
  }
}

void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter) {
  for (int k = first; k < first + count; ++k) {
    reporter.CheckStop();
    output.CopyStoredFrame(input, k, buffer);
    reporter.StepProgress(1);
  }
}

std::vector<std::uint8_t> StoredFrameBuffer(const AviWriter& output, std::int64_t frames) {
  return std::vector<std::uint8_t>(frames > 0 ? output.frame_bytes() : 0);
}

void FinishVideo(AviWriter& writer, Reporter& reporter, const std::string& done_text) {
  reporter.CheckStop();
  writer.Finish();
  reporter.Done(done_text);
}

}  // namespace aviedit
