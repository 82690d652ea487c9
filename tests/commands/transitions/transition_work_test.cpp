/*
 * Checks whole transitions from input files to output file, and the dialog flows that start them.
 * Most tests write two small videos, open them with OpenTransitionInputs, hand the result to
 * RunTransition and read the output back. The expected frames come from ExpectedTransition, a
 * plain per-pixel model that shares the mask rules and the rounding with the program but not its
 * file handling. The dissolve draws from one process-wide generator, so a test that compares it
 * with the model has to reset the generator before each of the two.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "commands/transitions/transition_mask.h"
#include "commands/transitions/transition_work.h"
#include "commands/transitions/transitions_dialogs.h"
#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "kernels/round_half_even.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/scripted_services.h"
#include "support/stop_after.h"

namespace aviedit::transitions {
namespace {

using testing::ReadAllFrames;
using testing::TempDir;

const std::vector<TransitionKind> kAllKinds{TransitionKind::kBlend,     TransitionKind::kCircle,
                                            TransitionKind::kDissolve,  TransitionKind::kWipe,
                                            TransitionKind::kWipeSides, TransitionKind::kDisc};

// The names become part of the test names, so they hold letters alone. The switch has no default;
// the last return serves a value outside the enumeration.
std::string KindName(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::kBlend:
      return "Blend";
    case TransitionKind::kCircle:
      return "Circle";
    case TransitionKind::kDissolve:
      return "Dissolve";
    case TransitionKind::kWipe:
      return "Wipe";
    case TransitionKind::kWipeSides:
      return "WipeSides";
    case TransitionKind::kDisc:
      return "Disc";
  }
  return "?";
}

// Transition frame k as the transition is defined, byte by byte: the cross-fade gives the second
// picture the weight k / T; a masked transition takes each pixel whole from one picture.
std::vector<FrameBuffer> ExpectedTransition(TransitionKind kind, const std::vector<FrameBuffer>& a,
                                            const std::vector<FrameBuffer>& b, int t) {
  // The size is taken from the first video's first frame, so `a` must not be empty; at() throws if
  // it is.
  const int w = a.at(0).width();
  const int h = a.at(0).height();
  const int n1 = static_cast<int>(a.size());
  std::vector<FrameBuffer> out;
  TransitionMask mask(w, h);
  MaskRule rule;
  // The rule stays empty for the cross-fade, and the pixel loop uses that to choose between mixing
  // and masking. With t = 0 no rule is made, as there is no frame to apply it to.
  if (kind != TransitionKind::kBlend && t > 0) rule = MakeMaskRule(kind, w, h, t);
  for (int k = 0; k < t; ++k) {
    // The last t frames of the first video meet the first t of the second. With 100 frames and t =
    // 25, k = 0 pairs a[75] with b[0], and k = 24 pairs a[99] with b[24].
    const FrameBuffer& first = a.at(static_cast<std::size_t>(n1 - t + k));
    const FrameBuffer& second = b.at(static_cast<std::size_t>(k));
    FrameBuffer frame(w, h);
    // The mask carries over from frame to frame and the rule adds to it, so the frames must be
    // made in order from k = 0.
    if (rule) rule(mask, k);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          // The cross-fade divides one integer sum instead of scaling each byte, so rounding
          // happens once: p = 10, q = 13, k = 1, t = 2 gives 23 / 2 = 11.5, which becomes 12.
          const int p = first.pixel(x, y)[c];
          const int q = second.pixel(x, y)[c];
          frame.pixel(x, y)[c] = static_cast<std::uint8_t>(
              rule ? (mask.switched(x, y) ? q : p) : RoundHalfEvenQuotient(q * k + p * (t - k), t));
        }
      }
    }
    out.push_back(std::move(frame));
  }
  return out;
}

// Fixes the file names the tests rely on: they write first.avi and second.avi into `dir` and look
// for out.avi there.
TransitionParams Params(TransitionKind kind, const TempDir& dir, std::int64_t length) {
  TransitionParams p;
  p.kind = kind;
  p.first = dir / "first.avi";
  p.second = dir / "second.avi";
  p.output = dir / "out.avi";
  p.length = length;
  return p;
}

// Lead-in, transition and tail for every transition: (N1, N2, T).
class FrameArithmeticTest
    : public ::testing::TestWithParam<std::tuple<TransitionKind, std::tuple<int, int, int>>> {};

// Runs one combination of kind and frame counts and compares the complete output, so a frame
// dropped or doubled at either seam is found.
TEST_P(FrameArithmeticTest, LeadInTransitionTail) {
  const auto [kind, counts] = GetParam();
  const auto [n1, n2, t] = counts;
  TempDir dir;
  testing::WritePatternVideo(dir / "first.avi", 18, 10, n1, 0);  // 54-byte rows, stored as 56
  testing::WritePatternVideo(dir / "second.avi", 18, 10, n2, 1000);
  // The dissolve's picture depends on where the generator stands. It is reset here and again
  // before the model runs, so that both draw the same pixels.
  ResetRandomGenerator();
  RecordingReporter reporter;
  RunTransition(OpenTransitionInputs(Params(kind, dir, t)), reporter);
  EXPECT_EQ(reporter.messages(), "Kesz");
  // Progress counts output frames, so at the end the position has reached the maximum.
  EXPECT_EQ(reporter.position(), n1 + n2 - t);
  EXPECT_EQ(reporter.maximum(), n1 + n2 - t);

  const auto a = ReadAllFrames(dir / "first.avi");
  const auto b = ReadAllFrames(dir / "second.avi");
  const auto out = ReadAllFrames(dir / "out.avi");
  ASSERT_EQ(static_cast<int>(out.size()), n1 + n2 - t);
  ResetRandomGenerator();
  const auto mixed = ExpectedTransition(kind, a, b, t);
  for (int i = 0; i < n1 + n2 - t; ++i) {
    // For 100, 80 and 25: outputs 0 to 74 are a[0] to a[74], 75 to 99 are the mixed frames, and
    // 100 to 154 are b[25] to b[79]. The second video's first t frames appear in the mix and not
    // again in the tail.
    const FrameBuffer& expected = i < n1 - t ? a[static_cast<std::size_t>(i)]
                                  : i < n1   ? mixed[static_cast<std::size_t>(i - (n1 - t))]
                                             : b[static_cast<std::size_t>(i - n1 + t)];
    ASSERT_TRUE(out[static_cast<std::size_t>(i)] == expected) << "output frame " << i;
  }
}

// Builds names such as Blend_100_80_25. GoogleTest needs the names in a suite to be unique and
// made of letters, digits and underscores, hence the underscores between the numbers.
std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<TransitionKind, std::tuple<int, int, int>>>& info) {
  const auto& counts = std::get<1>(info.param);
  return KindName(std::get<0>(info.param)) + "_" + std::to_string(std::get<0>(counts)) + "_" +
         std::to_string(std::get<1>(counts)) + "_" + std::to_string(std::get<2>(counts));
}

// Six kinds times five sets of counts give 30 tests. The sets cover the ordinary case and the
// edges, where the lead-in, the tail or the transition itself is empty; the last one has a single
// transition frame.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, FrameArithmeticTest,
    ::testing::Combine(::testing::ValuesIn(kAllKinds),
                       ::testing::Values(std::tuple{100, 80, 25},  // 155 frames
                                         std::tuple{30, 40, 30},   // T = N1: no lead-in
                                         std::tuple{40, 30, 30},   // T = N2: no tail
                                         std::tuple{30, 40, 0},    // plain concatenation
                                         std::tuple{6, 9, 1})),
    CaseName);

// Flat pictures make the whole frame one sum, so one expected byte describes it. The last two rows
// check the direction of the fade: at k = 1 of 4 the first picture still weighs 3 / 4, giving 150,
// and at k = 3 just 1 / 4, giving 50.
TEST(CrossFadeTest, WeightsRoundHalvesToEven) {
  struct Case {
    int t, k;
    std::uint8_t first, second, expected;
  };
  const std::vector<Case> cases{
      {1, 0, 77, 200, 77},  // T = 1: the first video's last frame unchanged
      {2, 1, 10, 13, 12},   // 11.5 gives the even 12
      {2, 1, 10, 11, 10},   // 10.5 gives the even 10
      {4, 1, 200, 0, 150}, {4, 3, 200, 0, 50},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Five frames are enough for the longest transition in the table, which is 4.
    const int n = 5;
    testing::WriteVideo(
        dir / "first.avi",
        std::vector<FrameBuffer>(n, testing::FlatFrame(4, 2, c.first, c.first, c.first)));
    testing::WriteVideo(
        dir / "second.avi",
        std::vector<FrameBuffer>(n, testing::FlatFrame(4, 2, c.second, c.second, c.second)));
    RecordingReporter reporter;
    RunTransition(OpenTransitionInputs(Params(TransitionKind::kBlend, dir, c.t)), reporter);
    const auto out = ReadAllFrames(dir / "out.avi");
    ASSERT_EQ(static_cast<int>(out.size()), 2 * n - c.t);
    // Transition frame k comes after the n - t frames of the lead-in: with n = 5, t = 4 and k = 3
    // it is output frame 4.
    EXPECT_TRUE(out[static_cast<std::size_t>(n - c.t + c.k)] ==
                testing::FlatFrame(4, 2, c.expected, c.expected, c.expected))
        << "T " << c.t << " k " << c.k << " bytes " << int{c.first} << "/" << int{c.second};
  }
}

// Inputs as other writers store them: the first top-down, the second with unpadded rows.
TEST(TransitionInputsTest, ReadsTopDownAndUnpaddedVideos) {
  TempDir dir;
  testing::AviRecipe first;
  first.width = 10;
  first.height = -6;
  for (int k = 0; k < 8; ++k) first.frames.push_back(testing::PatternFrame(10, 6, k));
  testing::WriteAll(dir / "first.avi", testing::BuildAvi(first));
  testing::AviRecipe second;
  second.width = 10;
  second.height = 6;
  // A row of 10 pixels takes 30 bytes. Stored without padding, the rows lie 30 bytes apart instead
  // of 32, so a reader that assumed padding would shear the picture.
  second.padded_rows = false;
  for (int k = 0; k < 7; ++k) second.frames.push_back(testing::PatternFrame(10, 6, 50 + k));
  testing::WriteAll(dir / "second.avi", testing::BuildAvi(second));

  // One cross-fade and one masked kind, since the two build their frames in different ways.
  for (const TransitionKind kind : {TransitionKind::kBlend, TransitionKind::kWipe}) {
    RecordingReporter reporter;
    RunTransition(OpenTransitionInputs(Params(kind, dir, 3)), reporter);
    const auto out = ReadAllFrames(dir / "out.avi");
    // The model works on the frames the recipes were built from, not on frames read back, so a
    // fault in reading these layouts cannot cancel itself out.
    const auto mixed = ExpectedTransition(kind, first.frames, second.frames, 3);
    ASSERT_EQ(out.size(), 12u);
    for (int i = 0; i < 12; ++i) {
      // 8 + 7 - 3 = 12 frames: five from the first video, three mixed, then the second from its
      // frame 3.
      const FrameBuffer& expected = i < 5   ? first.frames[static_cast<std::size_t>(i)]
                                    : i < 8 ? mixed[static_cast<std::size_t>(i - 5)]
                                            : second.frames[static_cast<std::size_t>(i - 5)];
      EXPECT_TRUE(out[static_cast<std::size_t>(i)] == expected) << KindName(kind) << " frame " << i;
    }
  }
}

// Inputs whose row padding is not zero: the output's rows are padded with zeros, in the
// frames copied as they are stored and in those put together.
TEST(TransitionInputsTest, PadsRowsWithZerosWhateverTheInputsHold) {
  TempDir dir;
  testing::AviRecipe first;
  first.width = 6;  // 18-byte rows, stored as 20
  first.height = 3;
  first.row_padding = 0xA5;
  for (int k = 0; k < 6; ++k) first.frames.push_back(testing::PatternFrame(6, 3, k));
  testing::WriteAll(dir / "first.avi", testing::BuildAvi(first));
  // The copy keeps the size and the other settings; the padding byte, the row order and the frames
  // are then replaced, so the two inputs differ in what lies between their rows.
  testing::AviRecipe second = first;
  second.row_padding = 0xFF;
  second.height = -3;
  second.frames.clear();
  for (int k = 0; k < 5; ++k) second.frames.push_back(testing::PatternFrame(6, 3, 20 + k));
  testing::WriteAll(dir / "second.avi", testing::BuildAvi(second));

  for (const TransitionKind kind : {TransitionKind::kBlend, TransitionKind::kWipe}) {
    SCOPED_TRACE(KindName(kind));
    RecordingReporter reporter;
    RunTransition(OpenTransitionInputs(Params(kind, dir, 2)), reporter);
    const auto out = ReadAllFrames(dir / "out.avi");
    ASSERT_EQ(out.size(), 9u);
    // Frame 0 belongs to the lead-in and frame 8 to the tail, so these two are copies while frames
    // 4 and 5 are put together.
    EXPECT_TRUE(out[0] == first.frames[0]);
    EXPECT_TRUE(out[8] == second.frames[4]);
    const auto padding = testing::RowPadding(dir / "out.avi");
    // Nine frames of three rows with two padding bytes each, 54 in all. The count is checked first
    // because Each would also accept an empty list.
    EXPECT_EQ(padding.size(), 9u * 3 * 2);
    EXPECT_THAT(padding, ::testing::Each(0));
  }
}

// A picture of several MiB is put together by more than one thread.
TEST(TransitionInputsTest, LargePicturesComeOutWhole) {
  TempDir dir;
  // 1030 pixels make rows of 3090 bytes, stored as 3092; 770 of them come to about 2.3 MiB a
  // frame.
  testing::WritePatternVideo(dir / "first.avi", 1030, 770, 3, 0);
  testing::WritePatternVideo(dir / "second.avi", 1030, 770, 3, 40);
  RecordingReporter reporter;
  RunTransition(OpenTransitionInputs(Params(TransitionKind::kDisc, dir, 2)), reporter);
  const auto a = ReadAllFrames(dir / "first.avi");
  const auto b = ReadAllFrames(dir / "second.avi");
  const auto out = ReadAllFrames(dir / "out.avi");
  const auto mixed = ExpectedTransition(TransitionKind::kDisc, a, b, 2);
  ASSERT_EQ(out.size(), 4u);
  // With three frames on each side and a transition of two, outputs 1 and 2 are the ones put
  // together; 0 and 3 are plain copies and are not compared.
  EXPECT_TRUE(out[1] == mixed[0]);
  EXPECT_TRUE(out[2] == mixed[1]);
}

// Compares two readings of the same output, the project's own and ffmpeg's. The model is not
// involved, so the dissolve needs no reset of the generator.
TEST(TransitionInteropTest, OutputsPassFfprobeAndDecodeToOurFrames) {
  for (const TransitionKind kind : kAllKinds) {
    TempDir dir;
    testing::WritePatternVideo(dir / "first.avi", 18, 10, 12, 0);
    testing::WritePatternVideo(dir / "second.avi", 18, 10, 9, 300);
    RecordingReporter reporter;
    RunTransition(OpenTransitionInputs(Params(kind, dir, 6)), reporter);
    EXPECT_EQ(testing::FfprobeComplaints(dir / "out.avi"), "") << KindName(kind);
    const auto ours = ReadAllFrames(dir / "out.avi");
    const auto theirs = testing::DecodeWithFfmpeg(dir / "out.avi", 18, 10);
    ASSERT_EQ(ours.size(), 15u);
    ASSERT_EQ(theirs.size(), ours.size()) << KindName(kind);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_TRUE(ours[i] == theirs[i]) << KindName(kind) << " frame " << i;
    }
  }
}

// A refused transition writes nothing, leaves an existing output as it was and does not
// end with "Kesz".
TEST(TransitionRefusalTest, RefusesBeforeAnyOutputExists) {
  // `setup` runs after the usual two inputs are written and may change the files or the
  // parameters, so each row states just what differs from a transition that would work.
  struct Case {
    std::string name;
    TransitionKind kind;
    std::int64_t length;
    std::function<void(const TempDir&, TransitionParams&)> setup;
    std::string message;  // the start of the message
  };
  // Gives a setup that overwrites the second video with one of another size. The inner function
  // copies w and h, because it is called after this one has returned.
  const auto other_second = [](int w, int h) {
    return [w, h](const TempDir& dir, TransitionParams&) {
      testing::WritePatternVideo(dir / "second.avi", w, h, 8, 5);
    };
  };
  const auto none = [](const TempDir&, TransitionParams&) {};
  // The usual inputs are 16 x 12 with 10 and 8 frames, so a length of 9 is already too long for
  // the second. The clock hand has its own text for sizes that differ, while the other kinds share
  // one.
  const std::vector<Case> cases{
      {"other width", TransitionKind::kBlend, 3, other_second(20, 12),
       "Nem osszerakhato a ket video!"},
      {"other height", TransitionKind::kDissolve, 3, other_second(16, 10),
       "Nem osszerakhato a ket video!"},
      {"clock hand", TransitionKind::kCircle, 3, other_second(20, 12),
       "A ket kep nem osszeillesztheto!"},
      {"wipe", TransitionKind::kWipe, 3, other_second(16, 14), "Nem osszerakhato a ket video!"},
      {"two-sided wipe", TransitionKind::kWipeSides, 3, other_second(8, 12),
       "Nem osszerakhato a ket video!"},
      {"disc", TransitionKind::kDisc, 3, other_second(20, 12), "Nem osszerakhato a ket video!"},
      {"8-bit second", TransitionKind::kBlend, 3,
       [](const TempDir& dir, TransitionParams&) {
         testing::AviRecipe r;
         r.width = 16;
         r.height = 12;
         // Size and frame count match the first video; the bit depth is what gets it refused, with
         // the same text as a wrong size.
         r.bit_count = 8;
         r.palette_entries = 256;
         r.frames.assign(8, testing::PatternFrame(16, 12));
         testing::WriteAll(dir / "second.avi", testing::BuildAvi(r));
       },
       "Nem osszerakhato a ket video!"},
      {"compressed", TransitionKind::kDisc, 3,
       [](const TempDir& dir, TransitionParams&) {
         testing::AviRecipe r;
         r.width = 16;
         r.height = 12;
         // The size matches here as well, so the compression alone must lead to the refusal.
         r.compression = 0x47504A4D;  // "MJPG"
         r.frames.assign(8, testing::PatternFrame(16, 12));
         testing::WriteAll(dir / "second.avi", testing::BuildAvi(r));
       },
       "Only uncompressed 24-bit videos"},
      {"negative length", TransitionKind::kWipe, -1, none, "The transition length"},
      {"longer than the second", TransitionKind::kDissolve, 9, none, "The transition length"},
      {"longer than the first", TransitionKind::kBlend, 11,
       [](const TempDir& dir, TransitionParams&) {
         // Lengthens the second video to 20 frames, so that a length of 11 exceeds the first
         // video's 10 and nothing else.
         testing::WritePatternVideo(dir / "second.avi", 16, 12, 20, 5);
       },
       "The transition length"},
      {"output is the first", TransitionKind::kCircle, 3,
       [](const TempDir&, TransitionParams& p) { p.output = p.first; }, "The output file is one"},
      {"output is the second by another name", TransitionKind::kDisc, 3,
       [](const TempDir& dir, TransitionParams& p) {
         // The link has a path of its own but is the same file, so comparing path texts would miss
         // it and the input would be overwritten.
         std::filesystem::create_hard_link(p.second, dir / "link.avi");
         p.output = dir / "link.avi";
       },
       "The output file is one"},
      {"missing second", TransitionKind::kBlend, 3,
       [](const TempDir& dir, TransitionParams&) { std::filesystem::remove(dir / "second.avi"); },
       "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::WritePatternVideo(dir / "first.avi", 16, 12, 10, 0);
    testing::WritePatternVideo(dir / "second.avi", 16, 12, 8, 5);
    // An output that already exists, with contents that are easy to recognise if they survive.
    testing::WriteAll(dir / "out.avi", {'k', 'e', 'e', 'p'});
    TransitionParams params = Params(c.kind, dir, c.length);
    // Must come before the snapshots below, since a setup may remove or add files and may point
    // the output at one of the inputs.
    c.setup(dir, params);
    // Reads whatever the output now names, which in two rows is an input video; so the same
    // comparison shows that the input was spared.
    const auto before = testing::ReadAll(params.output);
    std::vector<std::string> names_before;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names_before.push_back(e.path().string());

    RecordingReporter reporter;
    // Opening and running are both inside the call, so the refusal may come from either step. The
    // start of the text tells the reasons apart and leaves the rest of the message free.
    EXPECT_THAT([&] { RunTransition(OpenTransitionInputs(params), reporter); },
                ::testing::ThrowsMessage<Error>(::testing::StartsWith(c.message)));
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_EQ(testing::ReadAll(params.output), before);
    std::vector<std::string> names_after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names_after.push_back(e.path().string());
    // A directory iterator gives its entries in no fixed order, so the lists are sorted before
    // they are compared.
    std::sort(names_before.begin(), names_before.end());
    std::sort(names_after.begin(), names_after.end());
    EXPECT_EQ(names_after, names_before) << "a file was left behind";
  }
}

// The stop is requested before the work starts, so it has to end with Cancelled although no frame
// was reported. Just the two inputs may be left in the directory, with no partial output under
// another name.
TEST(TransitionCancelTest, AStopRequestLeavesNoOutput) {
  TempDir dir;
  testing::WritePatternVideo(dir / "first.avi", 16, 12, 10, 0);
  testing::WritePatternVideo(dir / "second.avi", 16, 12, 8, 5);
  std::stop_source stop;
  stop.request_stop();
  RecordingReporter reporter(stop.get_token());
  EXPECT_THROW(RunTransition(OpenTransitionInputs(Params(TransitionKind::kDisc, dir, 4)), reporter),
               Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(TransitionCancelTest, AStopPartWayStopsAtTheNextFrame) {
  // 10 + 8 frames, 4 in the transition: 6 copied, 4 mixed, 4 copied. A stop in the lead-in,
  // the transition or the tail ends the work before the next frame.
  TempDir dir;
  testing::WritePatternVideo(dir / "first.avi", 16, 12, 10, 0);
  testing::WritePatternVideo(dir / "second.avi", 16, 12, 8, 5);
  // Of the 14 output frames, 3 lies in the lead-in, 8 in the transition and 12 in the tail, so
  // each of the three loops' share of the output is interrupted once.
  for (const int frames : {3, 8, 12}) {
    SCOPED_TRACE("stop after " + std::to_string(frames) + " frames");
    testing::StopAfter reporter(frames);
    EXPECT_THROW(
        RunTransition(OpenTransitionInputs(Params(TransitionKind::kWipe, dir, 4)), reporter),
        Cancelled);
    // The position is the number of frames reported before the stop; a higher value would mean
    // that work went on after it.
    EXPECT_EQ(reporter.position(), frames);
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
  }
}

// Pairs a menu handler with the length its box offers by default. The flow tests share the table
// because the handlers ask the same questions.
struct FlowCase {
  std::string name;
  Flow handler;
  int default_length;
};
const std::vector<FlowCase> kFlows{
    {"Blending1Click", Blending1Click, 75}, {"Kocksods1Click", Kocksods1Click, 25},
    {"Veletlen1Click", Veletlen1Click, 75}, {"Sztnyils1Click", Sztnyils1Click, 75},
    {"Kzprl1Click", Kzprl1Click, 75},       {"Circle21Click", Circle21Click, 75}};

// A fresh AppState has no video loaded. The flow must say so before it asks for anything, which
// the unused open answer shows: it is still in the queue afterwards.
TEST(TransitionFlowTest, NeedsAnOpenVideo) {
  for (const FlowCase& flow : kFlows) {
    testing::ScriptedServices services;
    services.open_answers.push_back("second.avi");
    AppState state;
    EXPECT_FALSE(flow.handler(services, state).has_value()) << flow.name;
    EXPECT_EQ(services.messages, std::vector<std::string>{"Please open the input file!"});
    EXPECT_TRUE(services.input_boxes.empty());
    EXPECT_EQ(services.open_answers.size(), 1u) << "the open dialog ran";
  }
}

// No open answer is scripted, which here stands for a cancelled dialog. The flow returns an empty
// optional, with no message and without asking for a length.
TEST(TransitionFlowTest, ACancelledOpenDialogEndsQuietly) {
  for (const FlowCase& flow : kFlows) {
    testing::ScriptedServices services;
    AppState state;
    state.FrameLoaded = true;
    state.InputFileName = "first.avi";
    EXPECT_FALSE(flow.handler(services, state).has_value()) << flow.name;
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.input_boxes.empty());
  }
}

// Follows each handler through to the written video. Both inputs have more than 75 frames, so the
// default lengths fit.
TEST(TransitionFlowTest, AsksTheLengthAndRunsOnTheOpenedVideo) {
  TempDir dir;
  testing::WritePatternVideo(dir / "first.avi", 4, 2, 80, 0);
  testing::WritePatternVideo(dir / "second.avi", 4, 2, 78, 9);
  for (const FlowCase& flow : kFlows) {
    SCOPED_TRACE(flow.name);
    for (const bool answered : {false, true}) {
      testing::ScriptedServices services;
      services.open_answers.push_back(dir / "second.avi");
      // The leading blank is deliberate: " 7" must be read as 7. Without an answer the box gives
      // back its default text, so the other round runs with the default length.
      if (answered) services.input_answers.push_back(" 7");
      AppState state;
      state.FrameLoaded = true;
      state.InputFileName = dir / "first.avi";
      state.OutputFileName = dir / "chosen.avi";
      std::optional<Work> work = flow.handler(services, state);
      ASSERT_TRUE(work.has_value());
      ASSERT_EQ(services.input_boxes.size(), 1u);
      EXPECT_EQ(services.input_boxes[0].title, "Attunesi ido");
      EXPECT_EQ(services.input_boxes[0].prompt, "Attunesi ido");
      EXPECT_EQ(services.input_boxes[0].default_text, std::to_string(flow.default_length));
      RecordingReporter reporter;
      (*work)(reporter);
      EXPECT_EQ(reporter.messages(), "Kesz");
      // With the answer 7 the output has 80 + 78 - 7 = 151 frames; with the defaults it has 83, or
      // 133 for Kocksods1Click. The output name comes from the AppState, not from a dialog.
      EXPECT_EQ(AviReader(dir / "chosen.avi").frame_count(),
                80 + 78 - (answered ? 7 : flow.default_length));
    }
  }
}

// "7.5" is a number but no integer, and the flow passes the conversion error on instead of asking
// again as the resize boxes do. The test writes no videos, so the length must be converted before
// any file is needed.
TEST(TransitionFlowTest, ALengthThatIsNotANumberEndsTheFlow) {
  testing::ScriptedServices services;
  services.open_answers.push_back("second.avi");
  services.input_answers.push_back("7.5");
  AppState state;
  state.FrameLoaded = true;
  EXPECT_THAT([&] { static_cast<void>(Veletlen1Click(services, state)); },
              ::testing::ThrowsMessage<NumberError>(
                  ::testing::StrEq("'7.5' is not a valid integer value")));
}

}  // namespace
}  // namespace aviedit::transitions
