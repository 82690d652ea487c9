#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "formats/avi_header_chunks.h"
#include "formats/avi_plan.h"
#include "formats/avi_reader.h"
#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/frame_buffer.h"
#include "formats/output_file.h"
#include "formats/sound_track.h"

namespace aviedit {

// Every video that fits in kRiffLimit bytes: a 4620-byte header region ending with the start
// of the movi list, then the frame chunks ("00dc", size, rows), then the idx1 index. A larger
// one is OpenDML (see avi_plan.h). Rows are stored bottom-up and padded to 4 bytes; the frame
// rate is 25 frames per second.
inline constexpr std::int64_t kHeaderRegionBytes = 4620;

// The pixel bytes of one stored frame of a w x h picture.
[[nodiscard]] std::uint32_t StoredFrameBytes(std::int32_t width, std::int32_t height);

// Refuses a frame count that no video of this picture size can hold.
void CheckVideoFits(std::int64_t frame_count, std::int32_t width, std::int32_t height);

// Writes the 4620-byte header region for `frame_count` frames of the picture `header`
// describes; refuses a count whose file would not fit that layout.
void Aviheaderir(BinaryFile& file, std::int32_t frame_count, const BitmapHeader& header);

// Writes one frame's rows at the current position: bottom row first, padded rows.
void WriteFrame(BinaryFile& file, const FrameBuffer& picture, const BitmapHeader& header);

// Writes the idx1 chunk for `frame_count` frames of width x height pixels.
void idxir(BinaryFile& file, std::int32_t frame_count, std::int32_t width, std::int32_t height);

// A new video written in one pass under a known frame count, laid out by PlanAviFile (the
// limit is for tests). Finish() writes the index and puts the file in place; a writer
// destroyed before that leaves no file behind.
class AviWriter {
 public:
  AviWriter(const std::string& target, const BitmapHeader& header, std::int32_t frame_count,
            std::int64_t riff_limit = kRiffLimit);
  // The same with a second stream of sound, written chunk by chunk from `sound.source`
  // behind the frames (sound chunk k behind frame k, those beyond the last frame behind
  // it). Sound without chunks, or a video of no frames, is written without a sound stream.
  AviWriter(const std::string& target, const BitmapHeader& header, std::int32_t frame_count,
            SoundTrack sound, std::int64_t riff_limit = kRiffLimit);

  // Writes the next frame chunk from a top-down picture of the video's size.
  void WriteFrame(const FrameBuffer& picture);
  // Writes the next frame chunk from rows already stored bottom-up and padded.
  void WriteStoredFrame(std::span<const std::uint8_t> rows);
  // Writes the next frame chunk from frame n of `input`, a video of the same picture size:
  // straight from file to file when the input stores the rows as we do, otherwise through
  // `scratch` (frame_bytes() long).
  void CopyStoredFrame(AviReader& input, int n, std::span<std::uint8_t> scratch);
  // Writes the index, leaving only the rename to Finish(): several outputs can be made
  // complete first and then put in place together.
  void WriteIndex();
  void Finish();
  // The output being written: after WriteIndex(), several can be put in place together
  // (CommitTogether) instead of by Finish().
  [[nodiscard]] OutputFile& output() { return output_; }

  [[nodiscard]] int frames_written() const { return written_; }
  [[nodiscard]] int frame_count() const { return frame_count_; }
  [[nodiscard]] const BitmapHeader& header() const { return header_; }
  [[nodiscard]] std::uint32_t frame_bytes() const { return frame_bytes_; }
  [[nodiscard]] const AviPlan& plan() const { return plan_; }

 private:
  void BeginChunk();
  // Counts the frame just written and writes the sound chunks that follow it.
  void EndFrame();
  // Writes the standard index of the form being written (and idx1 behind the first one).
  void EndPart();
  void ExpectPosition(std::int64_t position);
  // Starts the disk writes of what the last frames added, every few megabytes.
  void WriteBehind();

  OutputFile output_;
  BitmapHeader header_;
  std::int32_t frame_count_;
  std::uint32_t frame_bytes_ = 0;
  AviPlan plan_;
  SoundTrack sound_;
  std::size_t part_ = 0;           // the form being written
  std::int64_t written_back_ = 0;  // where the disk writes were last started up to
  int written_ = 0;
  bool indexed_ = false;
};

}  // namespace aviedit
