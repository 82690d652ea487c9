#include "commands/transitions/transition_work.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "commands/core/frame_writing.h"
#include "formats/errors.h"
#include "formats/output_file.h"
#include "kernels/kernels.h"

namespace aviedit::transitions {
namespace {

void CheckInputs(const TransitionParams& params, AviReader& first, AviReader& second) {
  if (!HeadersMatch(first.header(), second.header())) {
    throw Error(params.kind == TransitionKind::kCircle ? "A ket kep nem osszeillesztheto!"
                                                       : "Nem osszerakhato a ket video!");
  }
  first.RequireTrueColour();
  second.RequireTrueColour();
  RefuseOutputOverInput(params.output, params.first);
  RefuseOutputOverInput(params.output, params.second);
  const int shorter = std::min(first.frame_count(), second.frame_count());
  if (params.length < 0 || params.length > shorter) {
    throw Error("The transition length must be from 0 to " + std::to_string(shorter) +
                " frames (the shorter video's length), not " + std::to_string(params.length));
  }
}

}  // namespace

int DefaultTransitionLength(TransitionKind kind) {
  return kind == TransitionKind::kCircle ? 25 : 75;
}

TransitionInputs OpenTransitionInputs(TransitionParams params) {
  AviReader first(params.first);
  AviReader second(params.second);
  CheckInputs(params, first, second);
  return {std::move(params), std::move(first), std::move(second)};
}

void WriteMaskedFrame(AviWriter& output, const FrameBuffer& first, const FrameBuffer& second,
                      const TransitionMask& mask, FrameBuffer& scratch) {
  const int height = first.height();
  const std::size_t stride = first.stride();
  const int threads = kFrameStreamThreads.ThreadsFor(first.size_bytes());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = first.row(y);
    const std::uint8_t* b = second.row(y);
    const std::uint8_t* m = mask.row(y);
    std::uint8_t* out = scratch.row(y);
    for (std::size_t j = 0; j < stride; ++j) {
      out[j] = static_cast<std::uint8_t>((a[j] & ~m[j]) | (b[j] & m[j]));
    }
  }
  output.WriteFrame(scratch);
}

void RunTransition(TransitionInputs inputs, Reporter& reporter) {
  const TransitionParams& params = inputs.params;
  AviReader& first = inputs.first;
  AviReader& second = inputs.second;

  const int n1 = first.frame_count();
  const int n2 = second.frame_count();
  const int t = static_cast<int>(params.length);
  const std::int64_t total = std::int64_t{n1} + n2 - t;
  if (total > INT32_MAX) throw Error("The output would have too many frames");
  const BitmapHeader& header = first.header();
  const int w = header.biWidth;
  const int h = header.biHeight;

  AviWriter output(params.output, header, static_cast<std::int32_t>(total));
  reporter.SetProgress(0, static_cast<int>(total), 0);
  std::vector<std::uint8_t> stored(output.frame_bytes());

  CopyStoredFrames(first, 0, n1 - t, output, stored, reporter);

  if (t > 0) {
    FrameBuffer a(w, h);
    FrameBuffer b(w, h);
    const bool masked = params.kind != TransitionKind::kBlend;
    std::optional<TransitionMask> mask;
    MaskRule rule;
    FrameBuffer scratch;
    if (masked) {
      mask.emplace(w, h);
      rule = MakeMaskRule(params.kind, w, h, t);
      scratch = FrameBuffer(w, h);
    }
    for (int k = 0; k < t; ++k) {
      reporter.CheckStop();
      first.ReadFrame(n1 - t + k, a);
      second.ReadFrame(k, b);
      if (masked) {
        rule(*mask, k);
        WriteMaskedFrame(output, a, b, *mask, scratch);
      } else {
        // The second video's frame has the weight k / T, the first video's (T - k) / T.
        output.WriteFrame(BlendFrames(b, a, header, t, k, kFrameStreamThreads));
      }
      reporter.StepProgress(1);
    }
  }

  CopyStoredFrames(second, t, n2 - t, output, stored, reporter);
  reporter.CheckStop();
  output.Finish();
  reporter.Done("Kesz");
}

}  // namespace aviedit::transitions
