/*
 * Tests joining, splitting and the rounding of rates and lengths on small generated videos whose
 * frames can be recomputed from a seed. A test writes its inputs to a temporary folder, runs the
 * command with a recording reporter, then reads the output back through AviReader or as raw bytes
 * at known offsets. Refused, stopped and failed runs are checked for what they leave on disk: old
 * outputs unchanged, no new ones and, where the folder is counted, no stray files. SplitTest
 * shares one input between its tests, and FileSizeLimit imitates a full disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stop_token>

#include "commands/editing/frame_rate.h"
#include "commands/editing/run_editing.h"
#include "formats/avi_reader.h"
#include "formats/bytes.h"
#include "formats/errors.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/stop_after.h"

namespace aviedit::editing {
namespace {

using testing::AviRecipe;
using ::testing::Each;
using ::testing::HasSubstr;
using testing::PatternFrame;
using testing::ReadAll;
using ::testing::StrEq;
using testing::TempDir;
using ::testing::ThrowsMessage;
using testing::WriteAll;
using testing::WritePatternVideo;

constexpr int kWidth = 8;
constexpr int kHeight = 4;
// 8 pixels * 3 bytes = 24 bytes a row, already a multiple of 4, so a frame takes 24 * 4 = 96
// bytes.
constexpr std::uint32_t kFrameBytes = kWidth * kHeight * 3;  // rows need no padding

// Reads the four-character code that starts a chunk or an index entry; `at` + 4 must lie within
// the buffer.
std::string CodeAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// Frame k is the pattern numbered k + seed, the same frames WritePatternVideo stores for that
// count and seed. Seeds further apart than the count keep two videos distinct: 125 frames from 0
// and from 1000 have no pattern number in common.
std::vector<FrameBuffer> PatternFrames(int count, int seed, int width = kWidth,
                                       int height = kHeight) {
  std::vector<FrameBuffer> frames;
  for (int k = 0; k < count; ++k) frames.push_back(PatternFrame(width, height, k + seed));
  return frames;
}

// The frames of `first` followed by those of `second`.
std::vector<FrameBuffer> Concatenated(std::vector<FrameBuffer> first,
                                      std::vector<FrameBuffer> second) {
  for (FrameBuffer& f : second) first.push_back(std::move(f));
  return first;
}

// Asserts that the file is a video of ours declaring and holding exactly `expected`.
void ExpectVideo(const std::string& path, const std::vector<FrameBuffer>& expected) {
  AviReader video(path);
  EXPECT_EQ(video.main_header().dwTotalFrames, expected.size()) << path;
  EXPECT_EQ(video.stream_header().dwLength, expected.size()) << path;
  // Fatal, because the loop below indexes `expected` by the video's own frame count. An empty
  // `expected` is valid and checks a video without frames.
  ASSERT_EQ(video.frame_count(), static_cast<int>(expected.size())) << path;
  EXPECT_FALSE(video.top_down()) << path;
  for (int k = 0; k < video.frame_count(); ++k) {
    ASSERT_TRUE(video.ReadFrame(k) == expected[static_cast<std::size_t>(k)])
        << path << " frame " << k;
  }
}

TEST(JoinVideos, HoldsBothVideosWithAFreshIndex) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 125, 0);
  WritePatternVideo(dir / "b.avi", kWidth, kHeight, 125, 1000);
  RecordingReporter reporter;
  Join({dir / "a.avi", dir / "b.avi", dir / "out.avi"}, reporter);

  const auto expected = Concatenated(PatternFrames(125, 0), PatternFrames(125, 1000));
  ExpectVideo(dir / "out.avi", expected);
  EXPECT_EQ(reporter.messages(), "Kesz!");
  // The progress bar spans both inputs: 125 + 125 frames.
  EXPECT_EQ(reporter.maximum(), 250);

  // Frame 125 is the second video's frame 0, stored as that video stores it, and index
  // entry 125 points at it.
  const auto out = ReadAll(dir / "out.avi");
  const auto second = ReadAll(dir / "b.avi");
  // A chunk is an 8-byte header, code and size, followed by the frame: 96 + 8 = 104 bytes.
  const std::size_t d8 = kFrameBytes + 8;
  // The chunks start at 4620, right behind the movi size at 4612 and the list's type code at 4616.
  // Frame 125 is thus at 4620 + 125 * 104 = 17620.
  const std::size_t chunk = 4620 + 125 * d8;
  EXPECT_EQ(CodeAt(out, chunk), "00dc");
  EXPECT_EQ(LoadU32(out, chunk + 4), kFrameBytes);
  EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(chunk),
                         out.begin() + static_cast<long>(chunk + d8), second.begin() + 4620));
  // The index follows the last chunk, at 4620 + 250 * 104 = 30620. Its 8-byte header and 250
  // entries of 16 bytes end the file at 34628, so nothing may follow them.
  const std::size_t idx1 = 4620 + 250 * d8;
  ASSERT_EQ(out.size(), idx1 + 8 + 250 * 16);
  EXPECT_EQ(CodeAt(out, idx1), "idx1");
  const std::size_t entry = idx1 + 8 + 125 * 16;
  EXPECT_EQ(CodeAt(out, entry), "00dc");
  // Index offsets count from the movi type code at 4616, not from the start of the file: 4 + 125 *
  // 104 = 13004, and 4616 + 13004 = 17620, the chunk found above.
  EXPECT_EQ(LoadU32(out, entry + 8), 4 + 125 * d8);
  EXPECT_EQ(LoadU32(out, entry + 12), kFrameBytes);
  // The list size covers the 4-byte type code and the chunks, 26000 + 4, but not the index.
  EXPECT_EQ(LoadU32(out, 4612), 250 * d8 + 4);  // the movi size
}

TEST(JoinVideos, TheSameFileTwiceGivesItTwice) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 30, 7);
  RecordingReporter reporter;
  // One path may serve as both inputs; only an output that is also an input is refused.
  Join({dir / "a.avi", dir / "a.avi", dir / "out.avi"}, reporter);
  const auto expected = Concatenated(PatternFrames(30, 7), PatternFrames(30, 7));
  ExpectVideo(dir / "out.avi", expected);
}

TEST(JoinVideos, DeclaresEveryFrameWhateverTheSecondsRoundTo) {
  // 62 frames are 2 seconds and 13 frames 1 second: every one of the 75 frames is kept.
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 62, 0);
  WritePatternVideo(dir / "b.avi", kWidth, kHeight, 13, 500);
  RecordingReporter reporter;
  Join({dir / "a.avi", dir / "b.avi", dir / "out.avi"}, reporter);
  const auto expected = Concatenated(PatternFrames(62, 0), PatternFrames(13, 500));
  ExpectVideo(dir / "out.avi", expected);
}

// Files that other writers produce: the frames are found among other chunks, and frames
// stored top-down come out bottom-up like every output.
struct LayoutCase {
  const char* name;
  AviRecipe recipe;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// A negative height asks for top-down storage, as in a bitmap header, while the frames themselves
// are built with the positive height. `adjust` runs last so that a case can override what is set
// here.
AviRecipe Recipe(int height, void (*adjust)(AviRecipe&)) {
  AviRecipe r;
  r.width = 6;  // 18-byte rows, padded to 20 in the file
  r.height = height;
  // A cut must lie below the video's length in whole seconds. 13 / 25 = 0.52 rounds to 1, which
  // leaves room for the cut at 0 used below.
  r.frames = PatternFrames(13, 40, 6, height < 0 ? -height : height);  // 1 second
  adjust(r);
  return r;
}

class JoinLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JoinLayouts, CopyTheVideoFramesAloneAndUpright) {
  TempDir dir;
  const AviRecipe& recipe = GetParam().recipe;
  WriteAll(dir / "in.avi", BuildAvi(recipe));
  // The second input has the same 6 x 3 size as the recipes, since a join refuses videos of
  // different sizes.
  WritePatternVideo(dir / "plain.avi", 6, 3, 2, 90);
  RecordingReporter reporter;
  Join({dir / "in.avi", dir / "plain.avi", dir / "joined.avi"}, reporter);
  const auto expected = Concatenated(recipe.frames, PatternFrames(2, 90, 6, 3));
  ExpectVideo(dir / "joined.avi", expected);
  // Each chunk holds padded rows, bottom row first.
  const auto out = ReadAll(dir / "joined.avi");
  // This recipe keeps the default layout with a positive height, so FrameData gives the bytes our
  // own output should hold whatever layout the input had.
  AviRecipe ours;
  ours.width = 6;
  ours.height = 3;
  const auto stored = testing::FrameData(ours, recipe.frames[0]);
  // The first chunk starts at 4620: its size is 4 bytes in and its data 8 bytes in. Three rows of
  // 20 bytes make 60.
  EXPECT_EQ(LoadU32(out, 4624), stored.size());
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), out.begin() + 4628));

  RecordingReporter split_reporter;
  // Cut 0 sends the whole input to the second part, so the same stored bytes are expected there at
  // the same offset.
  Split({dir / "in.avi", 0, dir.path() / "parts"}, split_reporter);
  ExpectVideo(dir / "parts/output1.avi", {});
  ExpectVideo(dir / "parts/output2.avi", recipe.frames);
  const auto split = ReadAll(dir / "parts/output2.avi");
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), split.begin() + 4628));

  // Row padding is written as zeros, whatever the input's padding bytes hold: 2 bytes behind
  // each 18-byte row.
  const auto joined_padding = testing::RowPadding(dir / "joined.avi");
  // (13 + 2) frames * 3 rows * 2 bytes = 90. The count is checked first because Each also passes
  // on an empty list.
  EXPECT_EQ(joined_padding.size(), (recipe.frames.size() + 2) * 3 * 2);
  EXPECT_THAT(joined_padding, Each(0));
  const auto split_padding = testing::RowPadding(dir / "parts/output2.avi");
  EXPECT_EQ(split_padding.size(), recipe.frames.size() * 3 * 2);
  EXPECT_THAT(split_padding, Each(0));
}

INSTANTIATE_TEST_SUITE_P(
    OtherWriters, JoinLayouts,
    ::testing::Values(
        LayoutCase{"TopDown", Recipe(-3, [](AviRecipe&) {})},
        LayoutCase{"PaddingNotZero", Recipe(3, [](AviRecipe& r) { r.row_padding = 0xA5; })},
        LayoutCase{"TopDownPaddingNotZero", Recipe(-3, [](AviRecipe& r) { r.row_padding = 0xFF; })},
        LayoutCase{"AudioJunkAndRecGroups", Recipe(3,
                                                   [](AviRecipe& r) {
                                                     // The expected frames stay the recipe's own, so the
                                                     // sound, the junk and the grouping must not be taken
                                                     // for frames or shift their order.
                                                     r.audio_stream = true;
                                                     r.junk_in_movi = true;
                                                     r.rec_groups = true;
                                                     r.info_list = true;
                                                   })},
        LayoutCase{"UncompressedBitmapCodeNoIndex", Recipe(-3,
                                                           [](AviRecipe& r) {
                                                             r.frame_code = "00db";
                                                             // Without an index the frames have to be found from
                                                             // the chunks themselves.
                                                             r.index = AviRecipe::Index::kNone;
                                                             r.audio_stream = true;
                                                           })},
        LayoutCase{"TightRowsStreamedSizes", Recipe(3,
                                                    [](AviRecipe& r) {
                                                      // Unpadded rows make 3 * 18 = 54 bytes a frame,
                                                      // while the output is still compared with padded
                                                      // rows of 60 bytes in total.
                                                      r.padded_rows = false;
                                                      r.streamed_sizes = true;
                                                      r.index = AviRecipe::Index::kNone;
                                                    })}),
    [](const ::testing::TestParamInfo<LayoutCase>& test) { return test.param.name; });

TEST(JoinVideos, RefusalsWriteNothingAndKeepAnExistingOutput) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 5, 0);
  WritePatternVideo(dir / "wide.avi", kWidth + 4, kHeight, 5, 0);
  WritePatternVideo(dir / "tall.avi", kWidth, kHeight + 1, 5, 0);
  AviRecipe gray;
  gray.width = kWidth;
  gray.height = kHeight;
  // Both inputs of this case are the same file, so their sizes agree and the bit count is what
  // gets it refused, even without frames.
  gray.bit_count = 8;
  gray.frames = {};
  WriteAll(dir / "gray.avi", BuildAvi(gray));
  AviRecipe no_rate;
  no_rate.width = kWidth;
  no_rate.height = kHeight;
  no_rate.frames = PatternFrames(3, 0);
  no_rate.scale = 0;
  WriteAll(dir / "no-rate.avi", BuildAvi(no_rate));
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};

  struct Case {
    std::string first, second, message;
  };
  // The size cases differ once in width and once in height, with the odd video in either position.
  // The rate and missing-file cases put the bad input second, behind a good first one.
  const Case cases[] = {
      {"a.avi", "wide.avi", "A ket file nem rakhato ossze."},
      {"tall.avi", "a.avi", "A ket file nem rakhato ossze."},
      {"gray.avi", "gray.avi", "Only uncompressed 24-bit videos"},
      {"a.avi", "no-rate.avi", "frame rate of the video cannot be computed (25/0"},
      {"a.avi", "missing.avi", "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " + " + c.second);
    // The old output is written anew for each case, so damage done by one cannot show up in the
    // next.
    WriteAll(dir / "out.avi", old);
    RecordingReporter reporter;
    EXPECT_THAT(
        [&] {
          Join({dir / c.first, dir / c.second, dir / "out.avi"}, reporter);
        },
        ThrowsMessage<Error>(HasSubstr(c.message)));
    EXPECT_EQ(ReadAll(dir / "out.avi"), old);
    EXPECT_EQ(reporter.messages(), "");
  }
  // Nothing but the inputs and the old output is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            6);
}

TEST(JoinVideos, RefusesToWriteOverAnInput) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 5, 0);
  WritePatternVideo(dir / "b.avi", kWidth, kHeight, 5, 9);
  const auto a = ReadAll(dir / "a.avi");
  const auto b = ReadAll(dir / "b.avi");
  // A hard link is a second name for the same file, so comparing the paths as text would not
  // recognise this output as an input.
  std::filesystem::create_hard_link(dir / "b.avi", dir / "also-b.avi");
  RecordingReporter reporter;
  EXPECT_THROW(Join({dir / "a.avi", dir / "b.avi", dir / "a.avi"}, reporter), Error);
  EXPECT_THROW(Join({dir / "a.avi", dir / "b.avi", dir / "also-b.avi"}, reporter), Error);
  EXPECT_EQ(ReadAll(dir / "a.avi"), a);
  EXPECT_EQ(ReadAll(dir / "b.avi"), b);
}

TEST(JoinVideos, AStopRequestLeavesNoOutput) {
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 5, 0);
  WriteAll(dir / "out.avi", {'o', 'l', 'd'});
  std::stop_source stop;
  // The stop is requested before the join begins, so it has to be noticed even though no frame has
  // been copied yet.
  stop.request_stop();
  RecordingReporter reporter(stop.get_token());
  EXPECT_THROW(Join({dir / "a.avi", dir / "a.avi", dir / "out.avi"}, reporter), Cancelled);
  EXPECT_EQ(ReadAll(dir / "out.avi"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(JoinVideos, AStopPartWayStopsAtTheNextFrame) {
  // 5 + 5 frames; the bar starts at 1. A stop in either video's copy ends the work before the
  // next frame, the output not written.
  TempDir dir;
  WritePatternVideo(dir / "a.avi", kWidth, kHeight, 5, 0);
  WritePatternVideo(dir / "b.avi", kWidth, kHeight, 5, 50);
  // 2 stops inside the first video; 7 = 5 + 2 stops inside the second.
  for (const int frames : {2, 7}) {
    SCOPED_TRACE("stop after " + std::to_string(frames) + " frames");
    testing::StopAfter reporter(frames);
    EXPECT_THROW(Join({dir / "a.avi", dir / "b.avi", dir / "out.avi"}, reporter), Cancelled);
    EXPECT_EQ(reporter.position(), 1 + frames);
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.avi"));
  }
}

TEST(VideoLength, RatesAndSecondsRoundHalvesToEven) {
  struct Case {
    std::uint32_t rate, scale;
    std::int64_t frames, whole_rate, seconds;
  };
  // The last two columns are rounded in turn, and the seconds use the already rounded rate. 62 /
  // 25 = 2.48 gives 2 and 63 / 25 = 2.52 gives 3. The ties go to the even neighbour: 50 / 20 = 2.5
  // gives 2, 5 / 2 = 2.5 gives 2, and 7 / 2 = 3.5 gives 4. 30000 / 1001 = 29.97 counts as 30.
  const Case cases[] = {
      {25, 1, 62, 25, 2},         {25, 1, 63, 25, 3},   {20, 1, 50, 20, 2},
      {25, 1, 262, 25, 10},       {25, 1, 263, 25, 11}, {20, 1, 210, 20, 10},
      {30000, 1001, 300, 30, 10}, {5, 2, 5, 2, 2},      {7, 2, 14, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.scale));
    AviStreamHeader stream;
    stream.dwRate = c.rate;
    stream.dwScale = c.scale;
    const std::int64_t rate = WholeFrameRate(stream, "v.avi");
    EXPECT_EQ(rate, c.whole_rate);
    EXPECT_EQ(WholeSeconds(c.frames, rate), c.seconds);
  }
  // A zero scale cannot be divided by, and the others round to a rate of 0, which could not divide
  // a frame count: 1 / 3 = 0.33, 0 / 1 = 0, and the tie 1 / 2 = 0.5 goes to the even 0.
  for (const auto& [rate, scale] : {std::pair{25u, 0u}, {1u, 3u}, {0u, 1u}, {1u, 2u}}) {
    AviStreamHeader stream;
    stream.dwRate = rate;
    stream.dwScale = scale;
    EXPECT_THROW(static_cast<void>(WholeFrameRate(stream, "v.avi")), Error) << rate << "/" << scale;
  }
}

class SplitTest : public ::testing::Test {
 protected:
  // 250 frames at 25 per second are 10 seconds, so the valid cuts are 0 to 9.
  void SetUp() override { WritePatternVideo(dir_ / "in.avi", kWidth, kHeight, 250, 3); }
  std::string Part(int n) const { return dir_ / ("parts/output" + std::to_string(n) + ".avi"); }
  // The parts folder is not made here: Split creates it when it is absent, and tests that need
  // files in it beforehand create it themselves.
  SplitParams Params(std::int64_t cut) const { return {dir_ / "in.avi", cut, dir_ / "parts"}; }

  TempDir dir_;
};

TEST_F(SplitTest, PartsHoldEveryFrameOnEachSideOfTheCut) {
  const auto all = PatternFrames(250, 3);
  for (const int cut : {4, 9, 0, 1}) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    RecordingReporter reporter;
    Split(Params(cut), reporter);
    // The cuts 4, 9, 0 and 1 fall on frames 100, 225, 0 and 25; the frame at the cut belongs to
    // the second part.
    const auto at = all.begin() + cut * 25;
    ExpectVideo(Part(1), {all.begin(), at});
    ExpectVideo(Part(2), {at, all.end()});
    EXPECT_EQ(reporter.messages(), "Kesz!");
    EXPECT_EQ(reporter.maximum(), 250);
    EXPECT_EQ(reporter.position(), 250);
  }
  // Cut 0: the first part is the header region and an empty index.
  RecordingReporter reporter;
  // Run again because the loop's last cut was 1, and its first part holds 25 frames.
  Split(Params(0), reporter);
  const auto empty = ReadAll(Part(1));
  // 4620 bytes up to the first chunk position, then the 8-byte index header with no entries.
  ASSERT_EQ(empty.size(), 4628u);
  EXPECT_EQ(CodeAt(empty, 4620), "idx1");
}

TEST_F(SplitTest, ABadCutTouchesNoOutput) {
  std::filesystem::create_directory(dir_ / "parts");
  const std::vector<std::uint8_t> old1 = {'o', 'n', 'e'}, old2 = {'t', 'w', 'o'};
  // 10 is exactly the length and already too late, 11 lies beyond it, and negative cuts are
  // refused with the same message.
  for (const std::int64_t cut : {10, 11, -1, -25}) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    WriteAll(Part(1), old1);
    WriteAll(Part(2), old2);
    RecordingReporter reporter;
    EXPECT_THAT([&] { Split(Params(cut), reporter); },
                ThrowsMessage<Error>(StrEq("Vagas ido rossz!")));
    EXPECT_EQ(ReadAll(Part(1)), old1);
    EXPECT_EQ(ReadAll(Part(2)), old2);
    EXPECT_EQ(reporter.messages(), "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "parts"),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(SplitTest, TheLengthInSecondsIsRoundedAtTheVideosOwnRate) {
  // 62 frames at 25 frames per second are 2 seconds: cut 1 is allowed, cut 2 is not.
  WritePatternVideo(dir_ / "short.avi", kWidth, kHeight, 62, 0);
  RecordingReporter reporter;
  Split({dir_ / "short.avi", 1, dir_ / "parts"}, reporter);
  ExpectVideo(Part(1), PatternFrames(25, 0));
  auto rest = PatternFrames(62, 0);
  ExpectVideo(Part(2), {rest.begin() + 25, rest.end()});
  // The cut equals the rounded length, so it is refused although frames 50 to 61 lie behind it.
  EXPECT_THROW(Split({dir_ / "short.avi", 2, dir_ / "parts"}, reporter), Error);

  // 100 frames at 10 frames per second are 10 seconds; cut 5 asks for 125 frames, so the
  // first part holds all 100 and the second none.
  AviRecipe slow;
  slow.width = kWidth;
  slow.height = kHeight;
  slow.frames = PatternFrames(100, 0);
  slow.rate = 10;
  WriteAll(dir_ / "slow.avi", BuildAvi(slow));
  Split({dir_ / "slow.avi", 5, dir_ / "parts"}, reporter);
  ExpectVideo(Part(1), slow.frames);
  ExpectVideo(Part(2), {});
}

TEST_F(SplitTest, RefusesAnInputThatIsOneOfTheParts) {
  std::filesystem::create_directory(dir_ / "parts");
  // The input sits where Split would write its second part. The refusal must come before either
  // part is written, hence the check that the first one does not exist.
  std::filesystem::copy_file(dir_ / "in.avi", Part(2));
  const auto before = ReadAll(Part(2));
  RecordingReporter reporter;
  EXPECT_THROW(Split({Part(2), 1, dir_ / "parts"}, reporter), Error);
  EXPECT_EQ(ReadAll(Part(2)), before);
  EXPECT_FALSE(std::filesystem::exists(Part(1)));
}

TEST_F(SplitTest, ARateThatCannotBeComputedIsRefused) {
  AviRecipe r;
  r.width = kWidth;
  r.height = kHeight;
  r.frames = PatternFrames(50, 0);
  r.scale = 0;
  WriteAll(dir_ / "no-rate.avi", BuildAvi(r));
  RecordingReporter reporter;
  EXPECT_THROW(Split({dir_ / "no-rate.avi", 1, dir_ / "parts"}, reporter), Error);
  // The rate is checked before any output is prepared, so not even the folder appears.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "parts"));
}

// Makes every file this process writes stop growing at `bytes`, for one scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the process.
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a signal
    rlimit limit = previous_;
    // Only the soft limit changes. The hard limit stays as it was, which lets the destructor raise
    // the soft one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor's steps in reverse: the limit is lifted while the signal is still
  // ignored, then the old handler returns.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  // The limits and the handler found on construction, kept for the destructor.
  rlimit previous_{};
  void (*previous_signal_)(int) = nullptr;
};

TEST_F(SplitTest, ASecondPartThatCannotBeCompletedLeavesNeither) {
  // Cut 4: the first part takes 16628 bytes, the second 20220 before its index; the index
  // does not fit under the limit.
  std::filesystem::create_directory(dir_ / "parts");
  const std::vector<std::uint8_t> old1 = {'o', 'n', 'e'};
  WriteAll(Part(1), old1);
  RecordingReporter reporter;
  EXPECT_THAT(
      [&] {
        // The limit lies between the second part without its index, 20220 bytes, and with it,
        // 20220 + 8 + 150 * 16 = 22628. It is scoped to the lambda, so unwinding lifts it before
        // the matcher and the checks below run.
        const FileSizeLimit limit(21000);
        Split(Params(4), reporter);
      },
      ThrowsMessage<Error>(HasSubstr("Disk full")));
  // The new first part fits under the limit, yet the old one must survive: neither part may
  // replace an existing file until both are complete.
  EXPECT_EQ(ReadAll(Part(1)), old1);
  EXPECT_FALSE(std::filesystem::exists(Part(2)));
  EXPECT_EQ(reporter.messages(), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "parts"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SplitTest, AStopRequestLeavesNeitherPart) {
  std::stop_source stop;
  stop.request_stop();
  RecordingReporter reporter(stop.get_token());
  EXPECT_THROW(Split(Params(4), reporter), Cancelled);
  EXPECT_FALSE(std::filesystem::exists(Part(1)));
  EXPECT_FALSE(std::filesystem::exists(Part(2)));
}

TEST_F(SplitTest, AStopPartWayStopsAtTheNextFrame) {
  // Cut 4: 100 frames in the first part, 150 in the second; a stop in either ends the work
  // before the next frame, neither part written.
  for (const int frames : {30, 120}) {
    SCOPED_TRACE("stop after " + std::to_string(frames) + " frames");
    testing::StopAfter reporter(frames);
    EXPECT_THROW(Split(Params(4), reporter), Cancelled);
    // The split's bar starts at 0, unlike the join's, so the position equals the number of frames
    // done.
    EXPECT_EQ(reporter.position(), frames);
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_FALSE(std::filesystem::exists(Part(1)));
    EXPECT_FALSE(std::filesystem::exists(Part(2)));
  }
}

}  // namespace
}  // namespace aviedit::editing
