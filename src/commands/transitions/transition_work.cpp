/*
 * Joins two videos of one picture format by copying the head of the first, making the transition
 * frames from the stretch where both overlap, and copying the tail of the second. The inputs are
 * opened and checked first, and the struct that owns both readers is then moved into the run, so a
 * refused pair never reaches the writer. Blending shares whole frames among threads, while the
 * other kinds go frame by frame because one mask is carried through the whole transition. A single
 * writer takes the frames in output order and is finished last.
 */
#include "commands/transitions/transition_work.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "commands/core/mismatch.h"
#include "commands/core/repair_notes.h"
#include "commands/core/sound_tracks.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"
#include "kernels/threads.h"

namespace aviedit::transitions {
namespace {

void CheckInputs(const TransitionParams& params, AviReader& first, AviReader& second) {
  if (!HeadersMatch(first.header(), second.header())) {
    throw Error(MismatchText(params.kind == TransitionKind::kCircle
                                 ? "A ket kep nem osszeillesztheto!"
                                 : "Nem osszerakhato a ket video!",
                             first.path(), first.header(), second.path(), second.header()));
  }
  first.RequireTrueColour();
  second.RequireTrueColour();
  RefuseOutputOverInput(params.output, params.first);
  RefuseOutputOverInput(params.output, params.second);
  // The transition uses the last T frames of the first video and the first T of the second, so
  // neither may be shorter than T: videos of 100 and 60 frames allow 0 to 60.
  const int shorter = std::min(first.frame_count(), second.frame_count());
  if (params.length < 0 || params.length > shorter) {
    throw Error("The transition length must be from 0 to " + std::to_string(shorter) +
                " frames (the shorter video's length), not " + std::to_string(params.length));
  }
  // The joined sound is built here only so that a mismatch is refused early; the result is dropped
  // and RunTransition builds it again. The cast cannot lose anything, as the length was just held
  // to an int frame count.
  if (params.sound) {
    static_cast<void>(JoinedSound(first, second, static_cast<std::int32_t>(params.length)));
  }
}

}  // namespace

int DefaultTransitionLength(TransitionKind kind) {
  return kind == TransitionKind::kCircle ? 25 : 75;
}

TransitionInputs OpenTransitionInputs(TransitionParams params) {
  AviReader first(params.first);
  AviReader second(params.second);
  // The check reads all three objects, so it has to come before they are moved into the result.
  CheckInputs(params, first, second);
  return {std::move(params), std::move(first), std::move(second)};
}

void WriteMaskedFrame(AviWriter& output, const FrameBuffer& first, const FrameBuffer& second,
                      const TransitionMask& mask, FrameBuffer& scratch) {
  const int height = first.height();
  const std::size_t stride = first.stride();
  const int threads = kFrameStreamThreads.ThreadsFor(first.size_bytes());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  // A row reads and writes nothing of another row, so the threads need no locking; the frame is
  // written only after the loop has joined them.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = first.row(y);
    const std::uint8_t* b = second.row(y);
    const std::uint8_t* m = mask.row(y);
    std::uint8_t* out = scratch.row(y);
    for (std::size_t j = 0; j < stride; ++j) {
      // A mask byte of 0x00 keeps a and 0xFF keeps b: with a = 0x12, b = 0x34 and m = 0xFF the
      // halves are 0x00 and 0x34. The complement is an int with its high bits set, which the AND
      // with a byte clears again.
      out[j] = static_cast<std::uint8_t>((a[j] & ~m[j]) | (b[j] & m[j]));
    }
  }
  output.WriteFrame(scratch);
}

void RunTransition(TransitionInputs inputs, Reporter& reporter) {
  const TransitionParams& params = inputs.params;
  AviReader& first = inputs.first;
  AviReader& second = inputs.second;
  PassOnRepairs(first, reporter);
  PassOnRepairs(second, reporter);

  const int n1 = first.frame_count();
  const int n2 = second.frame_count();
  const int t = static_cast<int>(params.length);
  // Summed in 64 bits so that two long videos cannot overflow before the limit is tested. Videos
  // of 100 and 80 frames with T = 25 give 155: 75 copied, 25 made, 55 copied.
  const std::int64_t total = std::int64_t{n1} + n2 - t;
  if (total > INT32_MAX) throw Error("The output would have too many frames");
  const BitmapHeader& header = first.header();
  const int w = header.biWidth;
  const int h = header.biHeight;

  AviWriter output(
      params.output, header, static_cast<std::int32_t>(total),
      params.sound ? WarnedTrack(JoinedSound(first, second, t), reporter) : SoundTrack{});
  reporter.SetProgress(0, static_cast<int>(total), 0);
  std::vector<std::uint8_t> stored = StoredFrameBuffer(output, total);

  CopyStoredFrames(first, 0, n1 - t, output, stored, reporter);

  if (t > 0 && params.kind == TransitionKind::kBlend) {
    // Whole frames are shared among the threads: each pair is read in turn and mixed on
    // one thread, unless there is only one thread or one frame.
    // The second video's frame has the weight k / T, the first video's (T - k) / T.
    const int threads = FrameThreads(kFrameStreamThreads);
    const ThreadPolicy per_frame = FramePolicy(threads, t, kFrameStreamThreads);
    const std::size_t slots = FrameSlots(threads);
    // Each slot has its own three pictures, so frames being mixed at the same time do not
    // overwrite one another.
    std::vector<FrameBuffer> a(slots);
    std::vector<FrameBuffer> b(slots);
    std::vector<FrameBuffer> mixed(slots);
    MakeFramesInOrder(
        0, t, threads, reporter,
        [&](std::size_t slot, std::int32_t k) {
          // A slot's pictures are allocated at its first frame and reused for its later ones.
          if (a[slot].empty()) a[slot] = FrameBuffer(w, h);
          if (b[slot].empty()) b[slot] = FrameBuffer(w, h);
          first.ReadFrame(n1 - t + k, a[slot]);
          second.ReadFrame(k, b[slot]);
        },
        [&](std::size_t slot, std::int32_t k) {
          // The second video's frame is passed first, as the one weighted k / T. With T = 25,
          // frame 0 is the first video's picture alone and frame 24 still holds 1/25 of it.
          BlendFrames(b[slot], a[slot], header, t, k, per_frame, mixed[slot]);
        },
        [&](std::size_t slot, std::int32_t) { output.WriteFrame(mixed[slot]); });
  } else if (t > 0) {
    // Each frame's mask grows from the one before (and the dissolve draws from one
    // sequence), so the masks are made in order, and each frame is put together at once.
    FrameBuffer a(w, h);
    FrameBuffer b(w, h);
    TransitionMask mask(w, h);
    MaskRule rule = MakeMaskRule(params.kind, w, h, t);
    FrameBuffer scratch(w, h);
    for (int k = 0; k < t; ++k) {
      reporter.CheckStop();
      first.ReadFrame(n1 - t + k, a);
      second.ReadFrame(k, b);
      // The rule has to run exactly once for each k, in rising order and before the frame is
      // written, since it only adds frame k's switches to the mask.
      rule(mask, k);
      WriteMaskedFrame(output, a, b, mask, scratch);
      reporter.StepProgress(1);
    }
  }

  // The second video's first T frames were used up in the transition; when T equals its length, no
  // frames are left to copy.
  CopyStoredFrames(second, t, n2 - t, output, stored, reporter);
  reporter.CheckStop();
  output.Finish();
  reporter.Done("Kesz");
}

}  // namespace aviedit::transitions
