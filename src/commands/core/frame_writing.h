#pragma once

#include <cstdint>
#include <span>
#include <string>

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

// Copies `count` frames of `input`, from frame `first` on, to `output` as they are stored:
// the bytes of each frame unchanged, its rows bottom-up; nothing when count is 0 or less.
// `buffer` holds one stored frame of the output. A stop is checked before each frame and the
// progress stepped after it.
void CopyStoredFrames(AviReader& input, int first, int count, AviWriter& output,
                      std::span<std::uint8_t> buffer, Reporter& reporter);

// Puts the written video in place unless a stop came after its last frame, then tells the
// reporter the work is done with `done_text`.
void FinishVideo(AviWriter& writer, Reporter& reporter, const std::string& done_text);

}  // namespace aviedit
