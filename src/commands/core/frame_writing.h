#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "commands/core/dialog_inputs.h"
#include "commands/core/reporter.h"
#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/frame_buffer.h"

namespace aviedit {

// Whether the frames a work writes are also shown on the window's canvas as they go.
enum class ShowFrames : bool { kNo, kYes };

// Writes frames 0 .. count - 1 to the writer, frame i as make(i) gives it (a picture of the
// writer's size, by value or by reference). A stop is checked before each frame and the
// progress stepped after it; with ShowFrames::kYes each frame is also shown where the
// canvas holds a frame (column 0, row kFrameTop).
template <typename MakeFrame>
void WriteFrames(AviWriter& writer, std::int32_t count, Reporter& reporter, MakeFrame&& make,
                 ShowFrames show = ShowFrames::kNo) {
  for (std::int32_t i = 0; i < count; ++i) {
    reporter.CheckStop();
    const FrameBuffer& frame = make(i);
    writer.WriteFrame(frame);
    if (show == ShowFrames::kYes) reporter.ShowPicture(0, kFrameTop, frame);
    reporter.StepProgress(1);
  }
}

// One step of making frame `frame` in slot `slot` (0 .. FrameSlots(threads) - 1): the
// slot's buffers are the step's alone until the frame is written.
using FrameStep = std::function<void(std::size_t slot, std::int32_t frame)>;

// How many frames MakeFramesInOrder holds at once with `threads` threads (at least one):
// one for each thread and two more, so that a thread finishing early finds a frame to
// start while the one written next is still being made.
[[nodiscard]] std::size_t FrameSlots(int threads);

// Makes frames first .. first + count - 1 and writes them in that order. For each frame,
// `read` (one frame at a time, in order) fetches what it is made from, `make` (on several
// frames at once, with `threads` threads) makes it and `write` (on the calling thread, in
// order) puts it out. Whole frames are the unit of work, so no thread waits for another
// inside a frame; the threads that have no frame to make sleep. A stop is checked before
// each frame is written and the progress stepped after it; a failure in reading or making
// a frame comes out when that frame's turn to be written comes, so everything before it
// is written as it would be on one thread. With one thread, or one frame, each frame is
// read, made and written on the calling thread.
void MakeFramesInOrder(std::int32_t first, std::int32_t count, int threads, Reporter& reporter,
                       const FrameStep& read, const FrameStep& make, const FrameStep& write);

// Copies `count` frames of `input`, from frame `first` on, to `output` as they are stored:
// the bytes of each frame unchanged, its rows bottom-up; nothing when count is 0 or less.
// `buffer` holds one stored frame of the output. A stop is checked before each frame and the
// progress stepped after it.
void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter);

// The `buffer` of CopyStoredFrames for a work that copies `frames` frames in all into outputs
// of `output`'s picture: one stored frame, or nothing when there are no frames to copy, so
// that a video without frames costs no frame however large its picture says it is.
[[nodiscard]] std::vector<std::uint8_t> StoredFrameBuffer(const AviWriter& output,
                                                          std::int64_t frames);

// Puts the written video in place unless a stop came after its last frame, then tells the
// reporter the work is done with `done_text`.
void FinishVideo(AviWriter& writer, Reporter& reporter, const std::string& done_text);

}  // namespace aviedit
