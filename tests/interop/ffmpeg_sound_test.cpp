// Sound through the commands, checked with ffmpeg as the peer: inputs that ffmpeg makes and
// interleaves, the commands run by aviedit-cli, and the sound ffmpeg decodes from each output
// equal, byte for byte, to the input's samples joined, cut at the frame's sample or
// cross-faded as computed here; every output passes ffprobe without a warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/sound_reader.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::FfprobeComplaints;
using ::testing::HasSubstr;
using testing::RunCli;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// A row of 16 pixels at 3 bytes each is 48 bytes, a multiple of 4, so the pictures need no row
// padding. They stay tiny because these tests are about the sound.
constexpr int kWidth = 16;
constexpr int kHeight = 8;

// The helpers read the sample width from `block`: 1 means one 8-bit value, and anything else means
// 16-bit values. An 8-bit stereo kind (block 2) would therefore get the wrong silence and the
// wrong cross-fade unless they change too.
struct SoundKind {
  const char* name;
  const char* source;  // the lavfi source, without its duration
  const char* codec;
  const char* raw;  // ffmpeg's raw format of the same samples
  int rate;
  int block;  // bytes per sample of all channels
};

// The two channels carry different tones at different levels, so swapped or merged channels cannot
// compare equal. The source ends in an option because MakeVideo appends ":d=" and the duration to
// it.
const SoundKind kS16Stereo{"s16le stereo 48 kHz",
                           "aevalsrc=0.5*sin(440*2*PI*t)|0.3*sin(660*2*PI*t):s=48000",
                           "pcm_s16le",
                           "s16le",
                           48000,
                           4};
const SoundKind kU8Mono{
    "u8 mono 8 kHz", "sine=frequency=300:sample_rate=8000", "pcm_u8", "u8", 8000, 1};

// A video of `frames` frames at `fps` (as ffmpeg takes it) with `seconds` of sound; a seed
// other than 0 gives other pictures and a quieter sound.
std::string MakeVideo(const TempDir& dir, const std::string& name, const SoundKind& sound,
                      int frames, const std::string& fps, double seconds, int seed = 0) {
  const std::string path = dir / name;
  // The lavfi source stands in double quotes because the stereo one holds "|" and parentheses,
  // which the shell would otherwise interpret. Seed 1 turns the hue by 40 degrees and lowers the
  // volume to 0.4, so the two inputs of a join or a transition can be told apart.
  const std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
      std::to_string(kHeight) + ":rate=" + fps + " -f lavfi -i \"" + sound.source +
      ":d=" + std::to_string(seconds) + "\" -frames:v " + std::to_string(frames) +
      " -vf hue=h=" + std::to_string(seed * 40) + (seed == 0 ? "" : " -af volume=0.4") +
      " -c:v rawvideo -pix_fmt bgr24 -c:a " + sound.codec + " " + ShellQuote(path);
  int status = -1;
  RunCommand(command, &status);
  // EXPECT, not ASSERT: GoogleTest's fatal assertions work only in functions that return void.
  EXPECT_EQ(status, 0) << command;
  return path;
}

// The samples ffmpeg decodes from the file's sound, as raw bytes of `sound`'s format.
Bytes DecodeSound(const std::string& path, const SoundKind& sound) {
  const std::string out = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(path) +
                                     " -map 0:a -f " + sound.raw + " -");
  return {out.begin(), out.end()};
}

// With csv=p=0 ffprobe prints the bare value and a newline, such as "48000\n", and nothing where
// the file has no sound stream. Callers compare with exactly that text.
std::string Probe(const std::string& path, const std::string& entries) {
  return RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=" + entries +
                    " -of csv=p=0 " + ShellQuote(path));
}

// n x samples / frames rounded to the nearest whole, halves to even.
std::uint64_t SampleOf(std::uint64_t n, std::uint64_t samples, std::uint64_t frames) {
  // Done in whole numbers so that no floating-point error can move a cut. 1 x 5 / 2 leaves a tie
  // at 2.5 and stays at 2; 1 x 7 / 2 ties at 3.5 and goes up to 4. `frames` must not be 0.
  const std::uint64_t p = n * samples;
  std::uint64_t q = p / frames;
  const std::uint64_t twice = 2 * (p % frames);
  if (twice > frames || (twice == frames && q % 2 == 1)) ++q;
  return q;
}

// Offsets are bytes, not samples, so callers multiply by `block` first. Both ends are clamped to
// the buffer: a range past the end gives fewer bytes or none, as long as `from` is not above `to`.
Bytes Part(const Bytes& b, std::uint64_t from, std::uint64_t to) {
  from = std::min<std::uint64_t>(from, b.size());
  to = std::min<std::uint64_t>(to, b.size());
  return {b.begin() + static_cast<std::ptrdiff_t>(from),
          b.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The first `bytes` of `b`, filled with silence where it is shorter.
Bytes Fitted(Bytes b, std::uint64_t bytes, const SoundKind& sound) {
  // Unsigned 8-bit sound rests at its midpoint, 0x80, and signed 16-bit sound at 0. The resize
  // also cuts a buffer that is too long.
  b.resize(bytes, sound.block == 1 ? 0x80 : 0x00);
  return b;
}

// Nothing is filled in between the two, so the first must already have its full length; callers
// pass it through Fitted or Part.
Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A complaint does not end the test, so the comparison of the samples that follows still runs and
// reports.
void ExpectClean(const std::string& path) { EXPECT_EQ(FfprobeComplaints(path), "") << path; }

class SoundCommands : public ::testing::TestWithParam<SoundKind> {};

TEST_P(SoundCommands, TheReaderGivesTheSamplesFfmpegDecodesAndInfoTellsTheStream) {
  const SoundKind& s = GetParam();
  TempDir dir;
  const std::string path = MakeVideo(dir, "a.avi", s, 30, "25", 1.2);
  const AviReader video(path);
  ASSERT_EQ(video.layout().sounds.size(), 1u);
  // Our reader and ffmpeg take the sound from the same file independently; the buffer is sized
  // from the reader, so a wrong total length fails the comparison as well.
  const SoundReader reader(video.file(), video.layout().sounds[0]);
  Bytes ours(static_cast<std::size_t>(reader.size()));
  reader.Read(0, ours);
  EXPECT_EQ(ours, DecodeSound(path, s));
  const testing::CliResult info = RunCli({"info", "a.avi"}, dir.path().string());
  EXPECT_THAT(info.out,
              HasSubstr("sound stream 1: format 1 (PCM), " + std::string(s.block == 4 ? "2" : "1") +
                        " channels, " + std::to_string(s.rate) + " Hz"));
}

TEST_P(SoundCommands, JoinPlaysTheFirstsSoundCutAtItsLastFrameThenTheSeconds) {
  const SoundKind& s = GetParam();
  TempDir dir;
  // ffmpeg stops each sound where it stops the frames, or before: the first's sound is cut,
  // or filled with silence, to its frames' length.
  MakeVideo(dir, "a.avi", s, 30, "25", 1.5, 0);
  // The second input asks for 0.5 s of sound under 20 frames, which last 0.8 s. It is short on
  // purpose, to show what happens to a gap at the end of the output and to one in the middle.
  MakeVideo(dir, "b.avi", s, 20, "25", 0.5, 1);
  const testing::CliResult r =
      RunCli({"join", "a.avi", "b.avi", "-o", "j.avi"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectClean(dir / "j.avi");
  const Bytes a = DecodeSound(dir / "a.avi", s);
  const Bytes b = DecodeSound(dir / "b.avi", s);
  const std::uint64_t cut =
      SampleOf(30, static_cast<std::uint64_t>(s.rate), 25) * static_cast<std::uint64_t>(s.block);
  // For 30 frames the cut is 57600 samples (230400 bytes) in stereo and 9600 bytes in mono. The
  // second's sound comes last and is expected as it is, with no silence after it.
  EXPECT_EQ(DecodeSound(dir / "j.avi", s), Joined(Fitted(a, cut, s), b));
  EXPECT_EQ(Probe(dir / "j.avi", "sample_rate"), std::to_string(s.rate) + "\n");

  // In the other order the short sound comes first, so its gap must be filled or the sound of
  // a.avi would start before its own frames.
  const testing::CliResult back =
      RunCli({"join", "b.avi", "a.avi", "-o", "k.avi"}, dir.path().string());
  ASSERT_EQ(back.status, 0) << back.err;
  ExpectClean(dir / "k.avi");
  Bytes b_filled = b;
  // 20 frames need 38400 stereo samples (153600 bytes) or 6400 mono bytes; the rest of that length
  // is silence.
  b_filled.resize(
      SampleOf(20, static_cast<std::uint64_t>(s.rate), 25) * static_cast<std::uint64_t>(s.block),
      s.block == 1 ? 0x80 : 0x00);
  EXPECT_EQ(DecodeSound(dir / "k.avi", s), Joined(b_filled, a));
}

TEST_P(SoundCommands, SplitCutsTheSoundAtTheFirstSampleOfTheSecondPartsFirstFrame) {
  const SoundKind& s = GetParam();
  TempDir dir;
  MakeVideo(dir, "a.avi", s, 60, "25", 2.4);
  // Split takes no output name here: its two parts appear in the working directory as output1.avi
  // and output2.avi. Second 1 at 25 frames a second is frame 25.
  const testing::CliResult r = RunCli({"split", "a.avi", "--at", "1"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectClean(dir / "output1.avi");
  ExpectClean(dir / "output2.avi");
  const Bytes a = DecodeSound(dir / "a.avi", s);
  const std::uint64_t cut =
      SampleOf(25, static_cast<std::uint64_t>(s.rate), 25) * static_cast<std::uint64_t>(s.block);
  EXPECT_EQ(DecodeSound(dir / "output1.avi", s), Part(a, 0, cut));
  // Both parts are cut at the same byte, 192000 in stereo and 8000 in mono, so together they hold
  // each input sample once, with none lost or doubled at the seam.
  EXPECT_EQ(DecodeSound(dir / "output2.avi", s), Part(a, cut, a.size()));
}

TEST_P(SoundCommands, CaptionsResizeAndRepairCopyTheSoundSampleForSample) {
  const SoundKind& s = GetParam();
  TempDir dir;
  MakeVideo(dir, "a.avi", s, 50, "25", 2.0);
  const Bytes a = DecodeSound(dir / "a.avi", s);
  const std::string at = dir.path().string();
  struct Run {
    std::vector<std::string> args;
    std::string output;
  };
  // The caption lasts 2 seconds, which is all 50 frames, so none of the three commands has a
  // reason to shorten the sound and one expected value serves them all.
  const Run runs[] = {
      {{"caption", "a.avi", "--text", "Hi", "--x", "1", "--y", "1", "--seconds", "2", "-o",
        "c.avi"},
       "c.avi"},
      {{"resize", "a.avi", "--width", "8", "--height", "6", "-o", "r.avi"}, "r.avi"},
      {{"repair", "a.avi", "-o", "p.avi"}, "p.avi"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.output);
    const testing::CliResult r = RunCli(run.args, at);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectClean(dir / run.output);
    EXPECT_EQ(DecodeSound(dir / run.output, s), a);
  }
  // A caption of fewer frames than the video: its sound ends with its last frame.
  const testing::CliResult shorter = RunCli(
      {"caption", "a.avi", "--text", "Hi", "--x", "1", "--y", "1", "--seconds", "1", "-o", "d.avi"},
      at);
  ASSERT_EQ(shorter.status, 0) << shorter.err;
  ExpectClean(dir / "d.avi");
  const std::uint64_t cut =
      SampleOf(25, static_cast<std::uint64_t>(s.rate), 25) * static_cast<std::uint64_t>(s.block);
  EXPECT_EQ(DecodeSound(dir / "d.avi", s), Part(a, 0, cut));
}

// One value of a linear cross-fade: (a x (length - i) + b x i) / length, halves to even.
std::int64_t Faded(std::int64_t a, std::int64_t b, std::int64_t i, std::int64_t length) {
  // The weights add up to `length`. At i = 0 the result is exactly `a`; the last step, i = length
  // - 1, still holds a share of 1 / length of `a`.
  const std::int64_t n = a * (length - i) + b * i;
  std::int64_t q = n / length;
  std::int64_t r = n % length;
  // C++ division rounds toward zero, so a negative remainder is turned into a floor first. For -3
  // / 2 the quotient -1 and remainder -1 become -2 and 1, a tie that stays at the even -2; without
  // this step the answer would be -1.
  if (r < 0) {
    r += length;
    --q;
  }
  // The test is `!= 0` because an odd negative q gives q % 2 == -1. For -1 / 2 the floor is -1
  // with a tie, which goes up to 0.
  if (2 * r > length || (2 * r == length && q % 2 != 0)) ++q;
  return q;
}

// The cross-fade of `fade` samples of a (from `from` on) into b's first ones.
Bytes CrossFaded(const Bytes& a, const Bytes& b, const SoundKind& s, std::uint64_t samples) {
  Bytes out;
  const auto value_bytes = static_cast<std::size_t>(s.block == 1 ? 1 : 2);
  const auto per_sample = static_cast<std::size_t>(s.block);
  // The weight depends on the sample and not on the value, so all channels of one sample fade
  // together. Both buffers must hold at least `samples` x `block` bytes, since the indexes are not
  // checked; the caller fits them beforehand.
  for (std::size_t i = 0; i < samples; ++i) {
    for (std::size_t v = 0; v < per_sample; v += value_bytes) {
      const std::size_t at = i * per_sample + v;
      std::int64_t x = 0, y = 0;
      if (value_bytes == 1) {
        // 8-bit values are mixed as they are stored, without taking off the midpoint: the weights
        // add up to one, so silence mixed with silence remains 0x80.
        x = a[at];
        y = b[at];
      } else {
        // Joins the low and the high byte, then restores the sign: FF FF is 65535 as an int and -1
        // after the cast.
        x = static_cast<std::int16_t>(a[at] | (a[at + 1] << 8));
        y = static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
      }
      const std::int64_t m =
          Faded(x, y, static_cast<std::int64_t>(i), static_cast<std::int64_t>(samples));
      // The mix lies between x and y, so it fits the sample's width and needs no clamping. 16-bit
      // values go back low byte first.
      out.push_back(static_cast<std::uint8_t>(m));
      if (value_bytes == 2) out.push_back(static_cast<std::uint8_t>(m >> 8));
    }
  }
  return out;
}

TEST_P(SoundCommands, EveryTransitionCrossFadesTheSoundUnderItsFrames) {
  const SoundKind& s = GetParam();
  TempDir dir;
  MakeVideo(dir, "a.avi", s, 30, "25", 1.2, 0);
  MakeVideo(dir, "b.avi", s, 20, "25", 0.8, 1);
  const Bytes a = DecodeSound(dir / "a.avi", s);
  const Bytes b = DecodeSound(dir / "b.avi", s);
  const auto rate = static_cast<std::uint64_t>(s.rate);
  const auto block = static_cast<std::uint64_t>(s.block);
  const std::uint64_t cut = SampleOf(20, rate, 25);
  // Taken as the difference of two rounded positions, not rounded by itself, so the fade ends
  // exactly at frame 30's sample. In stereo that is 57600 - 38400 = 19200 samples.
  const std::uint64_t fade = SampleOf(30, rate, 25) - cut;
  const Bytes a_fitted = Fitted(a, (cut + fade) * block, s);
  // Filled only if shorter than the fade, never cut.
  const Bytes b_fitted = Fitted(b, std::max<std::uint64_t>(b.size(), fade * block), s);
  Bytes expected = Part(a_fitted, 0, cut * block);
  expected = Joined(
      expected, CrossFaded(Part(a_fitted, cut * block, (cut + fade) * block), b_fitted, s, fade));
  // Continues after the samples already used in the fade, from the unfilled sound: if `b` ended
  // within the fade, nothing follows.
  expected = Joined(expected, Part(b, fade * block, b.size()));
  // The kinds differ in their pictures only, so the same sound is expected under each.
  for (const char* kind : {"blend", "circle", "dissolve", "wipe", "wipe-sides", "disc"}) {
    SCOPED_TRACE(kind);
    const testing::CliResult r =
        RunCli({"transition", kind, "a.avi", "b.avi", "--length", "10", "-o", "t.avi"},
               dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectClean(dir / "t.avi");
    EXPECT_EQ(DecodeSound(dir / "t.avi", s), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundCommands, ::testing::Values(kS16Stereo, kU8Mono),
                         [](const ::testing::TestParamInfo<SoundKind>& test) {
                           // GoogleTest allows only letters, digits and underscores here, which
                           // rules out SoundKind::name. Names must also be unique, so a third kind
                           // needs a branch of its own.
                           return std::string(test.param.rate == 48000 ? "S16Stereo48k"
                                                                       : "U8Mono8k");
                         });

// A video of 30 or 29.97 frames a second keeps its frames and plays at 25: its sound is cut
// in its own timeline (the sample of frame n is n x rate / fps) and declared at the rate that
// keeps it with the frames (rate x 25 / fps).
TEST(SoundAtOtherFrameRates, TheCutFollowsTheInputsTimelineAndTheRatePlaysInSync) {
  struct Case {
    const char* fps;
    std::uint64_t rate;
    std::uint64_t scale;
    const char* played;
  };
  for (const Case& c : {Case{"30", 30, 1, "40000"}, Case{"30000/1001", 30000, 1001, "40040"}}) {
    SCOPED_TRACE(c.fps);
    TempDir dir;
    // 60 frames last 2 s or 2.002 s, so 2.1 s of sound is enough to cover them.
    MakeVideo(dir, "a.avi", kS16Stereo, 60, c.fps, 2.1);
    const AviReader video(dir / "a.avi");
    // Compared by cross-multiplying, so the fraction may be stored in any equal form.
    ASSERT_EQ(video.stream_header().dwRate * c.scale, c.rate * video.stream_header().dwScale);
    const testing::CliResult r = RunCli({"split", "a.avi", "--at", "1"}, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectClean(dir / "output1.avi");
    ExpectClean(dir / "output2.avi");
    const Bytes a = DecodeSound(dir / "a.avi", kS16Stereo);
    // The first part holds 25 frames: the sound up to the first sample of frame 25.
    const std::uint64_t cut = SampleOf(25, 48000 * c.scale, c.rate) * 4;
    // Frame 25 starts at sample 40000 at 30 frames a second and at 40040 at 29.97, which is byte
    // 160000 or 160160.
    EXPECT_EQ(DecodeSound(dir / "output1.avi", kS16Stereo), Part(a, 0, cut));
    EXPECT_EQ(DecodeSound(dir / "output2.avi", kS16Stereo), Part(a, cut, a.size()));
    // The samples are unchanged and only the declared rate differs: at 30 frames a second one
    // frame has 1600 samples, which at 40000 Hz last 1/25 s.
    EXPECT_EQ(Probe(dir / "output1.avi", "sample_rate"), std::string(c.played) + "\n");
  }
}

// Sound chunk k: the next `bytes` bytes of one run.
class RunOfBytes : public SoundSource {
 public:
  explicit RunOfBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  // The chunk number is ignored, so this is right only if chunks are asked for once each and in
  // order. Their sizes together must not exceed the run, because subspan does not check.
  void WriteChunk(std::size_t, std::uint32_t n, BinaryFile& out) override {
    out.Write(std::span(bytes_).subspan(at_, n));
    at_ += n;
  }

 private:
  Bytes bytes_;
  // Moves on with each chunk and is never reset, so one object serves a single writer; the test
  // makes a new one for each layout.
  std::size_t at_ = 0;
};

TEST(SoundWrittenByUs, BothLayoutsPassFfprobeAndDecodeToTheSamples) {
  for (const std::int64_t limit : {kRiffLimit, std::int64_t{1} << 14}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    constexpr int kFrames = 40;
    Bytes samples(kFrames * 320 * 2 + 6);  // 8 kHz 16-bit mono, a little past the frames
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // The i / 640 term shifts the pattern from chunk to chunk: the first three start with 0, 129
      // and 2. A chunk that is repeated or out of place therefore shows.
      samples[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
    }
    SoundTrack track;
    track.strf = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0};
    // 16000 / 2 is 8000 samples a second, and `length` counts samples of 2 bytes: 25606 / 2 =
    // 12803.
    track.scale = 2;
    track.rate = 16000;
    track.sample_size = 2;
    track.length = static_cast<std::uint32_t>(samples.size() / 2);
    // 640 bytes are 320 samples, 1/25 s at 8 kHz. The 6 bytes left over make a 41st chunk with no
    // frame beside it, and the sizes must add up to the size of `samples`.
    track.chunk_bytes.assign(kFrames, 640);
    track.chunk_bytes.push_back(6);
    track.source = std::make_shared<RunOfBytes>(samples);
    {
      AviWriter writer(dir / "s.avi", testing::VideoHeader(kWidth, kHeight), kFrames,
                       std::move(track), limit);
      // The pictures and sound take about 41 kB, too much for the 16 KiB limit but far below the
      // usual one, so each round covers a different layout.
      EXPECT_EQ(writer.plan().open_dml, limit != kRiffLimit);
      for (int k = 0; k < kFrames; ++k)
        writer.WriteFrame(testing::PatternFrame(kWidth, kHeight, k));
      writer.Finish();
    }
    ExpectClean(dir / "s.avi");
    const std::string out = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(dir / "s.avi") +
                                       " -map 0:a -f s16le -");
    EXPECT_EQ(Bytes(out.begin(), out.end()), samples);
    EXPECT_EQ(testing::FfprobeFrameCount(dir / "s.avi"), kFrames);
  }
}

TEST(SoundRefusals, MismatchedFormatsAreRefusedNamingTheFieldAndNoSoundDropsIt) {
  TempDir dir;
  MakeVideo(dir, "stereo.avi", kS16Stereo, 10, "25", 0.4);
  MakeVideo(dir, "mono.avi", kU8Mono, 10, "25", 0.4);
  const testing::CliResult r =
      RunCli({"join", "stereo.avi", "mono.avi", "-o", "j.avi"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("channels: 2 in stereo.avi, 1 in mono.avi); --no-sound writes the "
                               "video without sound"));
  // A refused join must leave no output behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "j.avi"));
  const testing::CliResult quiet =
      RunCli({"join", "stereo.avi", "mono.avi", "--no-sound", "-o", "j.avi"}, dir.path().string());
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  ExpectClean(dir / "j.avi");
  EXPECT_TRUE(AviReader(dir / "j.avi").layout().sounds.empty());
  EXPECT_EQ(Probe(dir / "j.avi", "codec_name"), "");
}

TEST(SoundRefusals, OnlyTheFirstSoundStreamIsKeptAndTheOthersAreNamed) {
  TempDir dir;
  int status = -1;
  RunCommand(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=16x8:rate=25 -f lavfi -i "
      "sine=sample_rate=8000:d=1 -f lavfi -i sine=f=300:sample_rate=8000:d=1 -map 0:v "
      "-map 1:a -map 2:a -frames:v 25 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " +
          ShellQuote(dir / "two.avi"),
      &status);
  ASSERT_EQ(status, 0);
  // Checked before the command runs, since with a single stream in the input the warning would
  // have no reason to appear.
  ASSERT_EQ(AviReader(dir / "two.avi").layout().sounds.size(), 2u);
  const testing::CliResult r = RunCli({"resize", "two.avi", "-o", "r.avi"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Only the first of 2 sound streams is kept: two.avi"));
  ExpectClean(dir / "r.avi");
  // The streams are tones of 440 Hz (the default of sine) and 300 Hz, so keeping the wrong one
  // would change the samples.
  const std::string first = RunCommand("ffmpeg -nostdin -v error -i " +
                                       ShellQuote(dir / "two.avi") + " -map 0:a:0 -f s16le -");
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(dir / "r.avi") +
                       " -map 0:a -f s16le -"),
            first);
}

TEST(SoundRefusals, SoundThatIsNotPcmIsDroppedWithAWarningWhereItWouldBeCut) {
  TempDir dir;
  const std::string path = dir / "mp3.avi";
  int status = -1;
  RunCommand(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=16x8:rate=25 -f lavfi -i "
      "sine=sample_rate=44100:d=2 -frames:v 50 -c:v rawvideo -pix_fmt bgr24 -c:a mp2 " +
          ShellQuote(path),
      &status);
  ASSERT_EQ(status, 0);
  // The file holds mp2 sound, whatever its name says. The split still succeeds with status 0, and
  // the loss of the sound is reported only as a warning.
  const testing::CliResult r = RunCli({"split", "mp3.avi", "--at", "1"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Sound dropped: its format (tag 80) is not PCM"));
  EXPECT_TRUE(AviReader(dir / "output1.avi").layout().sounds.empty());
  ExpectClean(dir / "output1.avi");
  // Where nothing is cut it is copied chunk for chunk.
  const testing::CliResult copied =
      RunCli({"resize", "mp3.avi", "-o", "r.avi"}, dir.path().string());
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(copied.err, "");
  ExpectClean(dir / "r.avi");
  EXPECT_EQ(Probe(dir / "r.avi", "codec_name"), "mp2\n");
  const auto packets = [&](const std::string& name) {
    return RunCommand(
        "ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 " +
        ShellQuote(dir / name));
  };
  // Compares the number, order and sizes of the packets, not their bytes.
  EXPECT_EQ(packets("r.avi"), packets("mp3.avi"));
}

}  // namespace
}  // namespace aviedit
