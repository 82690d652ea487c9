#include "commands/effects/frame_effects.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands/core/blur_radius.h"
#include "commands/core/frame_writing.h"
#include "commands/core/opened_video.h"
#include "formats/errors.h"
#include "formats/rollback_journal.h"
#include "kernels/angles.h"
#include "kernels/kernels.h"
#include "kernels/threads.h"

namespace aviedit::effects {
namespace {

constexpr std::int32_t kEdgeThreshold = 30;

void CheckParams(const FrameEffectParams& params) {
  if (params.effect == FrameEffect::kBlur) RefuseNegativeBlurRadius(params.radius);
}

void CheckVideo(const AviReader& video, const FrameEffectParams& params) {
  video.RequireTrueColour();
  if (params.expected_header) RequireOpenedFormat(video, *params.expected_header);
  if (params.start < 0) video.CheckFrameNumber(params.start);
  if (params.end >= video.frame_count()) video.CheckFrameNumber(params.end);
  const std::uint64_t rows_bytes =
      static_cast<std::uint64_t>(video.width()) * 3 * static_cast<std::uint64_t>(video.height());
  for (std::int64_t n = params.start; n <= params.end; ++n) {
    if (video.layout().frames[static_cast<std::size_t>(n)].size < rows_bytes) {
      throw Error("Hibas scanline!");
    }
  }
}

// Makes the effect's picture of `frame` in `result`.
void Apply(const FrameEffectParams& params, const FrameBuffer& frame, const BitmapHeader& header,
           double angle, ThreadPolicy threads, FrameBuffer& result) {
  switch (params.effect) {
    case FrameEffect::kEdges:
      return EdgeFrame(frame, header, kEdgeThreshold, threads, result);
    case FrameEffect::kBlur:
      return LinearFilterFrame(frame, header, params.radius, threads, result);
    case FrameEffect::kGray:
      return GrayFrame(frame, header, 0, threads, result);
    case FrameEffect::kRotate:
      return RotateFrame(frame, header, header.biWidth / 2, header.biHeight / 2, angle, threads,
                         result);
  }
  throw std::logic_error("Internal error: unknown effect");
}

const char* EffectName(FrameEffect effect) {
  switch (effect) {
    case FrameEffect::kEdges:
      return "Edge detect";
    case FrameEffect::kBlur:
      return "Linear Filter";
    case FrameEffect::kGray:
      return "Gray";
    case FrameEffect::kRotate:
      return "Rotate";
  }
  return "Effect";
}

// The stored bytes of the frame chunks of the range: all that the effect may overwrite.
std::vector<ByteRange> RangeBytes(const AviReader& video, const FrameEffectParams& params) {
  std::vector<ByteRange> ranges;
  for (std::int32_t n = params.start; n <= params.end; ++n) {
    const FrameChunk& chunk = video.layout().frames[static_cast<std::size_t>(n)];
    ranges.push_back({chunk.data_position, static_cast<std::int64_t>(chunk.size)});
  }
  return ranges;
}

// Runs `change`; when it stops or fails, the journal's bytes go back into the video first
// and the stop or failure then says so.
template <typename Change>
void RestoringOnFailure(RollbackJournal& journal, AviReader& video, Change change) {
  const auto restore = [&](const std::string& what) {
    try {
      journal.RollBack(video.file());
    } catch (const std::exception& e) {
      throw Error(what + "; the video could not be put back yet (" + e.what() +
                  "): it will be at its next open");
    }
  };
  try {
    change();
  } catch (const Cancelled&) {
    restore("Stopped");
    throw Cancelled("the video is unchanged");
  } catch (const std::exception& e) {
    restore(e.what());
    throw Error(std::string(e.what()) + "; the video is unchanged");
  }
}

}  // namespace

std::int64_t JournalBytes(const FrameEffectInputs& inputs) {
  if (inputs.params.end < inputs.params.start) return 0;
  std::int64_t bytes = 0;
  for (const ByteRange& r : RangeBytes(inputs.video, inputs.params)) bytes += r.size;
  return bytes;
}

std::string EffectDescription(const FrameEffectParams& params) {
  return std::string(EffectName(params.effect)) + ", frames " + std::to_string(params.start) +
         "\u2013" + std::to_string(params.end);
}

double EffectRotationAngle(std::int32_t degrees) { return DegreesToRadians(degrees); }

FrameEffectInputs OpenFrameEffectInputs(FrameEffectParams params) {
  CheckParams(params);
  // An empty range writes nothing, so the file is not even opened for writing.
  const BinaryFile::Mode mode =
      params.end < params.start ? BinaryFile::Mode::kRead : BinaryFile::Mode::kReadWrite;
  AviReader video(params.video, mode);
  // Writing into a damaged file could destroy more of it: a repaired copy can be changed.
  if (mode == BinaryFile::Mode::kReadWrite && !video.layout().repairs.empty()) {
    throw Error("The video is damaged (" + video.layout().repairs.front() +
                "); an in-place effect changes only an undamaged video: " + video.path());
  }
  // A dropped frame shares its chunk with the frame before it: the effect would reach it twice.
  if (mode == BinaryFile::Mode::kReadWrite && video.layout().dropped_frames > 0) {
    throw Error(
        "The video has dropped frames, which share a chunk with the frame before them; "
        "an in-place effect changes only a video without them: " +
        video.path());
  }
  CheckVideo(video, params);
  return {std::move(params), std::move(video)};
}

void ApplyFrameEffect(FrameEffectInputs inputs, Reporter& reporter, const FrameWrite& write) {
  const FrameEffectParams& params = inputs.params;
  if (params.end < params.start) {
    reporter.Warning("Nothing was changed: the range from frame " + std::to_string(params.start) +
                     " to " + std::to_string(params.end) + " is empty: " + params.video);
    reporter.Done("Kesz!");
    return;
  }
  AviReader& video = inputs.video;
  const BitmapHeader header = video.header();
  const double angle = EffectRotationAngle(params.degrees);
  reporter.SetProgress(params.start, params.end, params.start);
  // Whole frames are shared among the threads, each read in turn, made on one thread and
  // written back in order, unless there is only one thread or one frame.
  // The gray is one fast pass over the bytes (a light kernel); the others are not.
  const ThreadPolicy kernel =
      params.effect == FrameEffect::kGray ? kFrameStreamThreads : kPictureThreads;
  const int threads = FrameThreads(kernel);
  const std::int32_t count = params.end - params.start + 1;
  const ThreadPolicy per_frame = FramePolicy(threads, count, kernel);
  // Each slot holds the frame read and the buffer its result is made in; the two change
  // places once the result is whole, so neither is allocated again frame after frame.
  std::vector<FrameBuffer> frames(FrameSlots(threads));
  std::vector<FrameBuffer> made(FrameSlots(threads));
  const auto rewrite = [&] {
    MakeFramesInOrder(
        params.start, count, threads, reporter,
        [&](std::size_t slot, std::int32_t n) {
          if (frames[slot].empty()) frames[slot] = FrameBuffer(video.width(), video.height());
          video.ReadFrame(n, frames[slot]);
        },
        // The result replaces the frame only once the kernel has made it whole.
        [&](std::size_t slot, std::int32_t) {
          Apply(params, frames[slot], header, angle, per_frame, made[slot]);
          std::swap(frames[slot], made[slot]);
        },
        [&](std::size_t slot, std::int32_t n) {
          if (write) {
            write(video, n, frames[slot]);
          } else {
            video.WriteFrame(n, frames[slot]);
          }
          // With a journal the video is synced at the end: the disk starts on each frame
          // at once, so that the sync finds little left to do.
          if (params.undo) {
            const FrameChunk& chunk = video.layout().frames[static_cast<std::size_t>(n)];
            video.file().StartWriteback(
                chunk.data_position, chunk.data_position + static_cast<std::int64_t>(chunk.size));
          }
        });
  };
  if (params.undo) {
    RollbackJournal journal =
        RollbackJournal::Begin(video.file(), RangeBytes(video, params), EffectDescription(params));
    // Until the journal is marked complete, a failure (a sync of the video included) puts
    // the video back.
    RestoringOnFailure(journal, video, [&] {
      rewrite();
      journal.Complete(video.file());
    });
  } else {
    // The old undo record would put back frames of a video that is no longer the one it saved.
    DropUndoRecord(video.path());
    try {
      rewrite();
    } catch (const Cancelled&) {
      throw Cancelled("the frames before the stop are changed, the rest are as they were");
    }
  }
  video.file().Close();
  reporter.Done("Kesz!");
}

}  // namespace aviedit::effects
