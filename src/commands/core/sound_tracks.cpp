/*
 * Plans the sound of an output video that copies, cuts or joins its inputs. PCM sound is described
 * as runs of input samples, from which the chunk sizes are worked out at once; the bytes are read
 * later, chunk by chunk, when the track's source is asked for them. Sizes and bytes agree because
 * both sides place frame k with SamplePosition and the same samples per frame. Sound in another
 * format is either passed through in its own chunks or dropped with a warning text. The source of
 * passed-through sound refers to the input video, which must outlive the track.
 */
#include "commands/core/sound_tracks.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/sound_reader.h"
#include "kernels/sound_mix.h"
#include "kernels/sound_position.h"

namespace aviedit {
namespace {

// A run of input samples: those of `reader` from `first` on, silence where the stream has
// ended (or where there is no stream).
struct Samples {
  std::shared_ptr<const SoundReader> reader;
  // Counted in samples, not bytes; one sample is block_align bytes and covers all channels.
  std::uint64_t first = 0;
};

// `samples` samples of the output: copied from `a`, or cross-faded from `a` to `b` when `b`
// is given (a fade of `samples` samples).
struct Run {
  Samples a;
  // When set, both sides advance together from their own `first` over the whole run.
  std::optional<Samples> b;
  std::uint64_t samples = 0;
};

// Writes the output's PCM chunks from its runs: chunk k holds the samples of output frame k
// (from SamplePosition(k) to SamplePosition(k + 1)) and the last chunks what is left.
class RunSource : public SoundSource {
 public:
  // Records where each run starts in the output: runs of 100, 50 and 200 samples start at 0, 100
  // and 150, with a total of 350.
  RunSource(SoundFormat format, SamplesPerFrame per_frame, std::vector<Run> runs)
      : format_(std::move(format)), per_frame_(per_frame), runs_(std::move(runs)) {
    std::uint64_t at = 0;
    for (const Run& r : runs_) {
      starts_.push_back(at);
      at += r.samples;
    }
    total_ = at;
  }

  [[nodiscard]] std::uint64_t total() const { return total_; }

  // Finds the chunk's samples from k alone, so chunks need no particular order. A chunk may span
  // several runs: with runs of 100 and 50 samples, a chunk for 90 .. 130 takes 10 samples at
  // offset 90 of the first and 30 at offset 0 of the second.
  void WriteChunk(std::size_t k, std::uint32_t bytes, BinaryFile& out) override {
    const std::uint64_t block = format_.block_align;
    std::uint64_t from = SamplePosition(static_cast<std::int64_t>(k), per_frame_);
    // The end comes from `bytes`, not from the next frame's position, because the last chunk may
    // be shorter than a frame.
    const std::uint64_t end = from + bytes / block;
    for (std::size_t r = 0; r < runs_.size() && from < end; ++r) {
      const std::uint64_t run_end = starts_[r] + runs_[r].samples;
      if (from >= run_end) continue;
      const std::uint64_t n = std::min(end, run_end) - from;
      WriteRun(runs_[r], from - starts_[r], n, out);
      from += n;
    }
  }

 private:
  // Reads samples of `s` from `at` on, silence past the end of its stream.
  void Read(const Samples& s, std::uint64_t at, std::span<std::uint8_t> out) const {
    const std::uint64_t block = format_.block_align;
    const std::uint64_t have = s.reader ? s.reader->size() / block : 0;
    const std::uint64_t from = s.first + at;
    // The test against `have` also keeps the unsigned subtraction from wrapping. With 1000 samples
    // in the stream, `first` 900, `at` 50 and room for 80, reading starts at 950, 50 samples are
    // real and 30 become silence. Without a reader `have` is 0 and everything is silence.
    const std::uint64_t real = from >= have ? 0 : std::min(have - from, out.size() / block);
    if (real > 0) s.reader->Read(from * block, out.first(static_cast<std::size_t>(real * block)));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(real * block), out.end(),
              SilenceByte(format_));
  }

  void WriteRun(const Run& run, std::uint64_t at, std::uint64_t n, BinaryFile& out) {
    const std::uint64_t block = format_.block_align;
    const std::uint64_t have = run.a.reader ? run.a.reader->size() / block : 0;
    // A plain run that lies wholly inside its stream is copied without going through the buffers.
    // WriteChunk passes an `n` of at least 1, so a run without a reader fails this test and its
    // null pointer is not used.
    if (!run.b && run.a.first + at + n <= have) {
      run.a.reader->CopyTo((run.a.first + at) * block, n * block, out);
      return;
    }
    a_.resize(static_cast<std::size_t>(n * block));
    Read(run.a, at, a_);
    if (run.b) {
      b_.resize(a_.size());
      mixed_.resize(a_.size());
      Read(*run.b, at, b_);
      // Gets the offset in the run and the length of the whole fade, not of this chunk, so a fade
      // spread over many chunks carries on from one to the next.
      CrossFadeSamples(a_, b_, format_, at, run.samples, mixed_);
      out.Write(mixed_);
    } else {
      out.Write(a_);
    }
  }

  SoundFormat format_;
  SamplesPerFrame per_frame_;
  std::vector<Run> runs_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t total_ = 0;
  // Scratch buffers kept between chunks to save allocations; because of them one source cannot
  // write two chunks at the same time.
  std::vector<std::uint8_t> a_, b_, mixed_;
};

// Copies the chunks of a stream one for one.
class ChunkSource : public SoundSource {
 public:
  // Keeps references only: both the video and its stream entry must live until the last chunk is
  // written.
  ChunkSource(const AviReader& video, const SoundStream& sound) : video_(video), sound_(sound) {}
  void WriteChunk(std::size_t k, std::uint32_t bytes, BinaryFile& out) override {
    out.CopyFrom(video_.file(), sound_.chunks[k].data_position, bytes);
  }

 private:
  const AviReader& video_;
  const SoundStream& sound_;
};

// The pointer leads into the video's layout and is valid no longer than that; null means no sound
// stream.
const SoundStream* FirstSound(const AviReader& video) {
  const std::vector<SoundStream>& sounds = video.layout().sounds;
  return sounds.empty() ? nullptr : &sounds.front();
}

std::shared_ptr<const SoundReader> ReaderOf(const AviReader& video, const SoundStream* sound) {
  if (!sound) return nullptr;
  return std::make_shared<SoundReader>(video.file(), *sound);
}

// The strf of the output: the input's, with the rate it plays at beside 25 frames a second.
std::vector<std::uint8_t> PlayedFormat(const SoundFormat& format, std::uint32_t rate) {
  // Only the sample rate at byte 4 and the bytes per second at byte 8 are replaced, both
  // little-endian; the rest stays as in the input. A rate of 44100 with 4-byte samples gives
  // 176400 bytes per second. The input's strf must hold at least 12 bytes.
  std::vector<std::uint8_t> strf = format.strf;
  const std::uint32_t bytes = rate * format.block_align;
  for (std::size_t i = 0; i < 4; ++i) {
    strf[4 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    strf[8 + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
  }
  return strf;
}

// A PCM track of `runs`, chunked by `per_frame`.
SoundTrack PcmTrack(const SoundFormat& format, SamplesPerFrame per_frame, std::vector<Run> runs) {
  auto source = std::make_shared<RunSource>(format, per_frame, std::move(runs));
  const std::uint64_t total = source->total();
  SoundTrack track;
  const std::uint32_t rate = PlayedSampleRate(per_frame);
  track.strf = PlayedFormat(format, rate);
  track.scale = format.block_align;
  // Rate divided by scale is the number of samples per second: 22050 with 2-byte samples is stored
  // as 44100 over 2. The length below therefore counts samples.
  track.rate = rate * format.block_align;
  track.sample_size = format.block_align;
  // A total beyond 32 bits is held at the largest value instead of wrapping to a small one.
  track.length = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
  // Runs until the samples are used up, whatever the number of frames. With 882 samples a frame
  // and 2000 in all, the chunks hold 882, 882 and 236 samples.
  for (std::int64_t k = 0;; ++k) {
    const std::uint64_t from = SamplePosition(k, per_frame);
    if (from >= total) break;
    const std::uint64_t to = std::min(SamplePosition(k + 1, per_frame), total);
    track.chunk_bytes.push_back(static_cast<std::uint32_t>((to - from) * format.block_align));
  }
  track.source = std::move(source);
  return track;
}

std::string NotPcmText(const SoundFormat& format, const std::string& path, const char* why) {
  return "Sound dropped: its format (tag " + std::to_string(format.format_tag) +
         ") is not PCM, and " + why + ": " + path;
}

// The fields two sounds must share to be joined or mixed.
void RequireSameFormat(const SoundFormat& a, SamplesPerFrame ta, const std::string& pa,
                       const SoundFormat& b, SamplesPerFrame tb, const std::string& pb) {
  // Throws, so the first field that differs is the one reported and the later ones are not
  // compared.
  const auto refuse = [&](const char* field, std::uint64_t x, std::uint64_t y) {
    throw SoundMismatch("The sound of the two videos does not match (" + std::string(field) + ": " +
                        std::to_string(x) + " in " + pa + ", " + std::to_string(y) + " in " + pb +
                        ")");
  };
  if (a.format_tag != b.format_tag) refuse("format tag", a.format_tag, b.format_tag);
  if (a.channels != b.channels) refuse("channels", a.channels, b.channels);
  if (a.bits_per_sample != b.bits_per_sample) {
    refuse("bits per sample", a.bits_per_sample, b.bits_per_sample);
  }
  if (a.block_align != b.block_align) refuse("block align", a.block_align, b.block_align);
  // Compared as samples per frame rather than per second, since the joined frames all play at one
  // rate; the message shows the matching rates.
  if (!(ta == tb)) {
    refuse("sample rate at 25 frames a second", PlayedSampleRate(ta), PlayedSampleRate(tb));
  }
}

// Notes the sound streams behind the first that a kept sound leaves out.
void NoteExtraStreams(const AviReader& video, SoundPlan& plan) {
  const std::size_t streams = video.layout().sounds.size();
  // Needs the track to be filled in already, and leaves an earlier note in place: when both joined
  // videos have extra streams, the first one's note stands.
  if (streams < 2 || !plan.track.present() || !plan.dropped.empty()) return;
  plan.dropped =
      "Only the first of " + std::to_string(streams) + " sound streams is kept: " + video.path();
}

}  // namespace

SoundPlan CopiedSound(const AviReader& video) {
  SoundPlan plan;
  const SoundStream* sound = FirstSound(video);
  if (!sound || sound->chunks.empty()) return plan;
  if (!sound->format.IsPcm()) {
    // The stream's own timing fields go with its chunks, whose sizes stay as they are; nothing is
    // re-timed or split here.
    SoundTrack& t = plan.track;
    t.strf = sound->format.strf;
    t.handler = sound->strh.fccHandler;
    t.scale = sound->strh.dwScale;
    t.rate = sound->strh.dwRate;
    t.sample_size = sound->strh.dwSampleSize;
    t.length = sound->strh.dwLength;
    for (const FrameChunk& c : sound->chunks) t.chunk_bytes.push_back(c.size);
    t.source = std::make_shared<ChunkSource>(video, *sound);
    NoteExtraStreams(video, plan);
    return plan;
  }
  const SamplesPerFrame per_frame = SoundTimeline(video.stream_header(), sound->format);
  std::vector<Run> runs(1);
  runs[0].a.reader = ReaderOf(video, sound);
  // The run covers the whole stream, including sound that goes on after the last frame.
  runs[0].samples = sound->samples();
  plan.track = PcmTrack(sound->format, per_frame, std::move(runs));
  NoteExtraStreams(video, plan);
  return plan;
}

SoundPlan CutSound(const AviReader& video, std::int32_t first, std::int32_t count, bool to_end) {
  SoundPlan plan;
  const SoundStream* sound = FirstSound(video);
  if (!sound || sound->chunks.empty() || count <= 0) return plan;
  if (!sound->format.IsPcm()) {
    plan.dropped = NotPcmText(sound->format, video.path(), "only PCM sound can be cut");
    return plan;
  }
  const SamplesPerFrame per_frame = SoundTimeline(video.stream_header(), sound->format);
  const std::uint64_t have = sound->samples();
  // Both ends are held to the stream's length. With 882 samples a frame, frames 10 .. 14 ask for
  // samples 8820 up to 13230; a stream of 10000 gives 8820 up to 10000, and one of 8000 gives no
  // track.
  const std::uint64_t from = std::min(have, SamplePosition(first, per_frame));
  const std::uint64_t to = to_end ? have : std::min(have, SamplePosition(first + count, per_frame));
  if (to <= from) return plan;
  std::vector<Run> runs(1);
  runs[0].a = {ReaderOf(video, sound), from};
  runs[0].samples = to - from;
  plan.track = PcmTrack(sound->format, per_frame, std::move(runs));
  NoteExtraStreams(video, plan);
  return plan;
}

SoundPlan SoundOfFirstFrames(const AviReader& video, std::int32_t count) {
  // Taking the copy path for all frames keeps sound past the last frame and sound that is not PCM,
  // both of which the cut would lose.
  if (count >= video.frame_count()) return CopiedSound(video);
  return CutSound(video, 0, count, false);
}

SoundPlan JoinedSound(const AviReader& first, const AviReader& second, std::int32_t fade) {
  SoundPlan plan;
  const SoundStream* a = FirstSound(first);
  const SoundStream* b = FirstSound(second);
  // A stream without chunks is treated like a missing one, so its format cannot cause a refusal.
  if (a && a->chunks.empty()) a = nullptr;
  if (b && b->chunks.empty()) b = nullptr;
  if (!a && !b) return plan;
  // One input that is not PCM drops the sound of both, since the result is a single track in one
  // format.
  for (const auto& [s, video] : {std::pair{a, &first}, std::pair{b, &second}}) {
    if (s && !s->format.IsPcm()) {
      plan.dropped = NotPcmText(s->format, video->path(), "only PCM sound can be cut and joined");
      return plan;
    }
  }
  // A video without sound lends the other's format: silence in its own timeline.
  const SoundFormat& format = a ? a->format : b->format;
  const SamplesPerFrame ta = SoundTimeline(first.stream_header(), format);
  const SamplesPerFrame tb = SoundTimeline(second.stream_header(), b ? b->format : format);
  // When one side has no sound, the format is compared with itself, so only the samples per frame
  // can still differ.
  RequireSameFormat(format, ta, first.path(), b ? b->format : format, tb, second.path());

  const std::int32_t n1 = first.frame_count();
  // `fade` must lie in 0 .. n1. With 100 frames, a fade of 10 and 882 samples a frame, the cut is
  // at 79380, the end at 88200 and the fade is 8820 samples long.
  const std::uint64_t cut = SamplePosition(n1 - fade, ta);
  const std::uint64_t end = SamplePosition(n1, ta);
  const std::uint64_t fade_samples = end - cut;
  const std::uint64_t b_samples = b ? b->samples() : 0;
  std::vector<Run> runs;
  const auto ra = ReaderOf(first, a);
  const auto rb = ReaderOf(second, b);
  // The first's sound is cut at its last frame's end, and filled with silence where it is
  // shorter, so that the second's sound starts with the second's frames.
  if (cut > 0) runs.push_back({{ra, 0}, std::nullopt, cut});
  // If the second's sound is missing or shorter than the fade, the first fades into silence there.
  if (fade_samples > 0) runs.push_back({{ra, cut}, Samples{rb, 0}, fade_samples});
  // The fade has used the second's opening samples, so the rest starts behind them: of 20000
  // samples with a fade of 8820, 11180 follow.
  if (b_samples > fade_samples)
    runs.push_back({{rb, fade_samples}, std::nullopt, b_samples - fade_samples});
  if (runs.empty()) return plan;
  plan.track = PcmTrack(format, ta, std::move(runs));
  NoteExtraStreams(first, plan);
  NoteExtraStreams(second, plan);
  return plan;
}

SoundTrack WarnedTrack(SoundPlan plan, Reporter& reporter) {
  if (!plan.dropped.empty()) reporter.Warning(plan.dropped);
  // The plan is the function's own copy, so its track can be moved out without copying the chunk
  // list.
  return std::move(plan.track);
}

}  // namespace aviedit
