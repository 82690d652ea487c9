// The in-place effects over a frame range: which bytes of the file change, the ranges and
// values refused with the file untouched, stopping between frames, and the rotation's turn.
#include "commands/effects/frame_effects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "kernels/kernels.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/stop_after.h"

namespace aviedit::effects {
namespace {

using testing::PatternFrame;
using testing::ReadAll;
using testing::ReadAllFrames;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;
using testing::VideoHeader;
using testing::WriteAll;

// The effect as the command line runs it: the video opened and checked, then the work.
void RunEffect(FrameEffectParams params, Reporter& reporter) {
  // Opening and applying share one call, so a test can expect a fault of either stage around a
  // single expression.
  ApplyFrameEffect(OpenFrameEffectInputs(std::move(params)), reporter);
}

std::string Apply(const std::string& video, FrameEffect effect, int start, int end, int radius = 3,
                  int degrees = 90) {
  // Parameters not set here, such as undo and expected_header, keep their defaults. Tests that
  // need other values fill in their own FrameEffectParams and call RunEffect.
  FrameEffectParams params;
  params.effect = effect;
  params.video = video;
  params.start = start;
  params.end = end;
  params.radius = radius;
  params.degrees = degrees;
  RecordingReporter reporter;
  RunEffect(std::move(params), reporter);
  return reporter.messages();
}

// The videos the effects meet: our own layout, and a top-down file with padded rows (10
// pixels wide) whose frames stand between sound chunks.
struct VideoCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

// Gives whole files as bytes, so that each range can be tried on a newly written copy instead of
// on the result of the range before it.
std::vector<VideoCase> Videos(int frames) {
  std::vector<VideoCase> cases;
  {
    TempDir dir;
    testing::WritePatternVideo(dir / "v.avi", 8, 4, frames);
    cases.push_back({"our layout", ReadAll(dir / "v.avi")});
  }
  testing::AviRecipe recipe;
  // Ten 24-bit pixels take 30 bytes, which padding to a multiple of four makes 32. The negative
  // height on the next line marks the rows as stored top-down.
  recipe.width = 10;
  recipe.height = -4;
  recipe.audio_stream = true;
  for (int k = 0; k < frames; ++k) recipe.frames.push_back(PatternFrame(10, 4, k));
  cases.push_back({"top-down, padded, with sound", testing::BuildAvi(recipe)});
  return cases;
}

// Checks that frames start .. end of `after` are `effect` of those of `before`, that every
// other frame is as it was, and that no byte outside those frames' pixel data changed.
void ExpectOnlyRangeChanged(const std::string& path, const std::vector<std::uint8_t>& before_bytes,
                            const std::vector<FrameBuffer>& before, int start, int end,
                            const std::function<FrameBuffer(const FrameBuffer&)>& effect) {
  const std::vector<std::uint8_t> after_bytes = ReadAll(path);
  // The byte loops below index both vectors with the same i, so the sizes have to agree first. A
  // failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(after_bytes.size(), before_bytes.size());
  const std::vector<FrameBuffer> after = ReadAllFrames(path);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t n = 0; n < after.size(); ++n) {
    // Both ends belong to the range: 5 to 5 is one frame.
    const bool in_range = static_cast<int>(n) >= start && static_cast<int>(n) <= end;
    EXPECT_EQ(after[n], in_range ? effect(before[n]) : before[n]) << "frame " << n;
  }
  AviReader video(path);
  // Marks the bytes that are allowed to differ, which are the whole data of each chunk in the
  // range, row padding included. Headers, sound chunks, the index and the other frames stay
  // unmarked.
  std::vector<bool> may_change(after_bytes.size(), false);
  for (int n = start; n <= end; ++n) {
    const FrameChunk& chunk = video.layout().frames[static_cast<std::size_t>(n)];
    std::fill_n(may_change.begin() + chunk.data_position, chunk.size, true);
  }
  // Counts the differing bytes, so a badly damaged file gives one failure with a total instead of
  // one failure for each byte.
  int changed_elsewhere = 0;
  for (std::size_t i = 0; i < after_bytes.size(); ++i) {
    changed_elsewhere += !may_change[i] && after_bytes[i] != before_bytes[i];
  }
  EXPECT_EQ(changed_elsewhere, 0);
}

TEST(FrameEffects, ChangeExactlyTheFramesOfTheRangeAndNoOtherByte) {
  struct Range {
    int start, end;
  };
  for (const VideoCase& v : Videos(125)) {
    // A range inside the video, a single frame, and the whole video, whose last frame is 124 of
    // 125.
    for (const Range r : {Range{1, 100}, Range{5, 5}, Range{0, 124}}) {
      SCOPED_TRACE(::testing::Message() << v.name << ", " << r.start << " to " << r.end);
      TempDir dir;
      WriteAll(dir / "v.avi", v.bytes);
      const std::vector<FrameBuffer> before = ReadAllFrames(dir / "v.avi");
      EXPECT_EQ(Apply(dir / "v.avi", FrameEffect::kGray, r.start, r.end), "Kesz!");
      // The two videos differ in width and in row direction, so the kernel needs the header of the
      // file under test, not a fixed one.
      const BitmapHeader header = AviReader(dir / "v.avi").header();
      ExpectOnlyRangeChanged(dir / "v.avi", v.bytes, before, r.start, r.end,
                             [&](const FrameBuffer& f) { return GrayFrame(f, header, 0); });
    }
  }
}

TEST(FrameEffects, EachEffectAppliesItsKernelToTheRange) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 12, 8, 6);
  const BitmapHeader header = VideoHeader(12, 8);
  struct Case {
    FrameEffect effect;
    int radius, degrees;
    std::function<FrameBuffer(const FrameBuffer&)> kernel;
  };
  // The expected frames come from calling the kernels directly. Rotation turns about (6, 4), half
  // of 12 x 8, and -90 degrees becomes minus pi / 2. Radius 0 and 0 degrees must give back the
  // frames unchanged.
  const Case cases[] = {
      {FrameEffect::kEdges, 3, 90, [&](const FrameBuffer& f) { return EdgeFrame(f, header, 30); }},
      {FrameEffect::kBlur, 3, 90,
       [&](const FrameBuffer& f) { return LinearFilterFrame(f, header, 3); }},
      {FrameEffect::kBlur, 0, 90, [&](const FrameBuffer& f) { return f; }},
      {FrameEffect::kRotate, 3, -90,
       [&](const FrameBuffer& f) { return RotateFrame(f, header, 6, 4, -std::numbers::pi / 2); }},
      {FrameEffect::kRotate, 3, 0, [&](const FrameBuffer& f) { return f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.effect));
    // All cases share one file, so each starts from what the case before it left. The bytes and
    // frames have to be read again here, or the earlier changes would count against the current
    // case.
    const std::vector<std::uint8_t> bytes = ReadAll(dir / "v.avi");
    const std::vector<FrameBuffer> before = ReadAllFrames(dir / "v.avi");
    EXPECT_EQ(Apply(dir / "v.avi", c.effect, 2, 4, c.radius, c.degrees), "Kesz!");
    ExpectOnlyRangeChanged(dir / "v.avi", bytes, before, 2, 4, c.kernel);
  }
}

TEST(FrameEffects, RotatingByNinetyTurnsAQuarterClockwiseAboutTheMiddle) {
  TempDir dir;
  testing::WriteVideo(dir / "v.avi", {PatternFrame(320, 240, 1)});
  const FrameBuffer source = PatternFrame(320, 240, 1);
  EXPECT_EQ(Apply(dir / "v.avi", FrameEffect::kRotate, 0, 0), "Kesz!");
  const FrameBuffer turned = AviReader(dir / "v.avi").ReadFrame(0);
  // Result (160 + dx, 120 + dy) shows source (160 + dy, 120 - dx): the pixel just above
  // the middle moves to just right of it.
  for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {40, 30}, {-100, 50}, {0, 0}}) {
    // For dx = -100, dy = 50, result (60, 170) must equal source (210, 220) in its three colour
    // bytes. A new pair needs dx between -119 and 120, since the source row is 120 - dx and the
    // rows run from 0 to 239.
    EXPECT_TRUE(std::equal(turned.pixel(160 + dx, 120 + dy), turned.pixel(160 + dx, 120 + dy) + 3,
                           source.pixel(160 + dy, 120 - dx)))
        << dx << ", " << dy;
  }
  EXPECT_EQ(turned, RotateFrame(source, VideoHeader(320, 240), 160, 120, std::numbers::pi / 2));
  // The comparison is exact, so the conversion from degrees has to give the very double that pi /
  // 2 gives.
  EXPECT_EQ(EffectRotationAngle(90), std::numbers::pi / 2);
}

TEST(FrameEffects, AnEmptyRangeChangesNothingAndIsDoneWithAWarning) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 10);
  const std::vector<std::uint8_t> bytes = ReadAll(dir / "v.avi");
  // A start just one past the end already makes the range empty. That is no error: the warning
  // comes first and the usual closing message follows.
  EXPECT_EQ(
      Apply(dir / "v.avi", FrameEffect::kGray, 6, 5),
      "Nothing was changed: the range from frame 6 to 5 is empty: " + (dir / "v.avi") + "\nKesz!");
  EXPECT_EQ(ReadAll(dir / "v.avi"), bytes);
}

TEST(FrameEffects, RefusesWithTheFileUntouched) {
  // Ten frames, the eighth of them (frame 7) too short for its rows.
  testing::AviRecipe recipe;
  // Without padding, the frame made 7 pixels wide holds 7 * 3 * 4 = 84 bytes where an 8 x 4
  // picture needs 96. Padded rows would hide the fault, because 21 bytes round up to the same 24
  // that 8 pixels take.
  recipe.padded_rows = false;
  for (int k = 0; k < 10; ++k) recipe.frames.push_back(PatternFrame(k == 7 ? 7 : 8, 4, k));
  const std::vector<std::uint8_t> bytes = testing::BuildAvi(recipe);
  BitmapHeader wider = VideoHeader(16, 4);
  struct Case {
    const char* what;
    FrameEffect effect;
    int start, end, radius;
    // Left empty except in the last case, which sets the header of a 16 x 4 picture against the
    // file's own.
    std::optional<BitmapHeader> expected;
    std::string message;
  };
  // The radius and picture size cases use the range 1 to 5, which stays clear of the short frame
  // 7, so the message they get is about their own fault.
  const Case cases[] = {
      {"start below 0", FrameEffect::kGray, -1, 5, 3, {}, "Frame -1 is not in the video"},
      {"end at the frame count", FrameEffect::kGray, 1, 10, 3, {}, "Frame 10 is not in the video"},
      {"end far beyond", FrameEffect::kEdges, 0, 200, 3, {}, "Frame 200 is not in the video"},
      {"a short frame in the range", FrameEffect::kGray, 1, 9, 3, {}, "Hibas scanline!"},
      {"negative radius", FrameEffect::kBlur, 1, 5, -1, {}, "The blur radius cannot be negative"},
      {"another picture size", FrameEffect::kGray, 1, 5, 3, wider,
       "The video has changed since it was opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteAll(dir / "v.avi", bytes);
    FrameEffectParams params;
    params.effect = c.effect;
    params.video = dir / "v.avi";
    params.start = c.start;
    params.end = c.end;
    params.radius = c.radius;
    params.expected_header = c.expected;
    RecordingReporter reporter;
    EXPECT_THAT([&] { RunEffect(params, reporter); }, ThrowsMessage<Error>(StartsWith(c.message)));
    EXPECT_EQ(reporter.messages(), "");
    // In the short frame case, frames 1 to 6 are good and come before the faulty one, so this also
    // shows that none of them is left changed.
    EXPECT_EQ(ReadAll(dir / "v.avi"), bytes);
  }
}

TEST(FrameEffects, WithoutUndoStopsBetweenFramesLeavingEachFrameOldOrNew) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 10);
  const std::vector<std::uint8_t> bytes = ReadAll(dir / "v.avi");
  const std::vector<FrameBuffer> before = ReadAllFrames(dir / "v.avi");
  FrameEffectParams params;
  params.effect = FrameEffect::kGray;
  params.video = dir / "v.avi";
  params.start = 2;
  params.end = 8;
  params.undo = false;
  // Three of the seven frames are finished before the stop takes effect: 2, 3 and 4 end up gray,
  // while 5 to 8 keep their old bytes. With undo off, the finished frames stay changed.
  testing::StopAfter reporter(3);
  EXPECT_THROW(RunEffect(params, reporter), Cancelled);
  // The closing message must not appear for work that was cut short.
  EXPECT_EQ(reporter.messages(), "");
  ExpectOnlyRangeChanged(dir / "v.avi", bytes, before, 2, 4,
                         [](const FrameBuffer& f) { return GrayFrame(f, VideoHeader(8, 4), 0); });
}

TEST(FrameEffects, ChangedFileDecodesInFfmpegToTheFramesWeRead) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 10, 6, 8);
  Apply(dir / "v.avi", FrameEffect::kBlur, 1, 6);
  EXPECT_EQ(testing::FfprobeComplaints(dir / "v.avi"), "");
  // A second decoder is needed here: a layout mistake shared by our reader and our writer would
  // cancel out if only our own reader looked at the file.
  EXPECT_EQ(testing::DecodeWithFfmpeg(dir / "v.avi", 10, 6), ReadAllFrames(dir / "v.avi"));
}

}  // namespace
}  // namespace aviedit::effects
