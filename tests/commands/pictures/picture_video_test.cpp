// Videos made from pictures: the length, each command's parameter frame by frame (read
// back from the frames it makes), refusals, and pictures as common writers store them.
#include "commands/pictures/picture_video.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <stop_token>
#include <string>
#include <vector>

#include "formats/avi_reader.h"
#include "formats/errors.h"
#include "kernels/kernels.h"
#include "support/ffmpeg.h"
#include "support/fixtures.h"

namespace aviedit::pictures {
namespace {

using testing::BmpBytes;
using testing::FlatFrame;
using testing::GrayRow;
using testing::PatternFrame;
using testing::ReadAll;
using testing::ReadAllFrames;
using testing::TempDir;
using testing::VideoHeader;
using testing::WriteAll;

// Writes picture files into a temporary folder, makes a video from them and compares the frames
// read back with levels worked out by hand or with a direct kernel call. Most tests go through
// Make, which writes to the same out.avi on each call and returns the frames in memory, so one
// folder serves several runs. The ramp tests recover a threshold, a lift or a radius from the
// pixels, and so check the parameter the video really used. The refusal and stop tests call the
// opening and making steps themselves, because they expect an exception and then look at what is
// left in the folder.
std::string WritePicture(const TempDir& dir, const std::string& name, const FrameBuffer& picture,
                         int info_size = 40, bool top_down = false) {
  const std::string path = dir / name;
  WriteAll(path, BmpBytes(picture, info_size, top_down));
  return path;
}

// Runs the work and gives back the frames it wrote.
std::vector<FrameBuffer> Make(PictureVideoParams params, const TempDir& dir,
                              std::string* messages = nullptr) {
  // params is a copy, so the caller's output path stays as it was and the same parameters can be
  // reused for the next run.
  params.output = dir / "out.avi";
  RecordingReporter reporter;
  MakePictureVideo(OpenPictureVideoInputs(params), reporter);
  if (messages) *messages = reporter.messages();
  return ReadAllFrames(params.output);
}

TEST(PictureVideo, MakesTwentyFiveFramesASecondAndAnEmptyVideoForZero) {
  TempDir dir;
  PictureVideoParams params;
  params.effect = PictureEffect::kGray;
  params.picture = WritePicture(dir, "p.bmp", PatternFrame(8, 4));
  // Twenty-five frames for each second: 5 gives 125. The zero case has to stay last, because the
  // byte checks after the loop read the out.avi it leaves behind.
  for (const auto& [seconds, frames] : {std::pair{5, 125}, {1, 25}, {0, 0}}) {
    SCOPED_TRACE(seconds);
    params.seconds = seconds;
    std::string messages;
    EXPECT_EQ(Make(params, dir, &messages).size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(messages, "Kesz");
    AviReader video(dir / "out.avi");
    EXPECT_EQ(video.main_header().dwTotalFrames, static_cast<std::uint32_t>(frames));
  }
  // No frames: the header region, then an idx1 chunk that lists nothing.
  const std::vector<std::uint8_t> bytes = ReadAll(dir / "out.avi");
  // The 8 bytes past the header region are a chunk's four-letter name and its 32-bit size. The
  // length is asserted first because the lines below index up to byte 4627.
  ASSERT_EQ(bytes.size(), 4620u + 8u);
  EXPECT_EQ(std::string(bytes.begin() + 4620, bytes.begin() + 4624), "idx1");
  // The OR of the four size bytes is 0 only if each of them is 0.
  EXPECT_EQ(bytes[4624] | bytes[4625] | bytes[4626] | bytes[4627], 0);
}

TEST(PictureVideo, FadeOpensOnTheSecondPictureAndMovesTowardTheFirst) {
  TempDir dir;
  PictureVideoParams params;
  params.effect = PictureEffect::kBlend;
  params.picture = WritePicture(dir, "first.bmp", FlatFrame(4, 2, 200, 200, 200));
  params.second_picture = WritePicture(dir, "second.bmp", FlatFrame(4, 2, 100, 100, 100));
  params.seconds = 1;
  const std::vector<FrameBuffer> frames = Make(params, dir);
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_EQ(frames[0], FlatFrame(4, 2, 100, 100, 100));
  // The last frame is 24/25 of the way: 200 * 24/25 + 100 * 1/25 = 192 + 4 = 196. The fade
  // therefore ends just short of the first picture.
  EXPECT_EQ(frames[24], FlatFrame(4, 2, 196, 196, 196));
}

// Row 0 of the picture is black, row 1 has blue level x at column x: the pixel (x, 0)
// differs from the one below it by exactly x, so a frame's threshold is the number of
// black pixels at the start of its top row.
int ThresholdOf(const FrameBuffer& frame) {
  // With a threshold of 15, columns 0 to 14 are black and column 15 is the first one lit, so 15 is
  // returned. A row that is black throughout gives the width, so thresholds have to stay below the
  // picture's width to be told apart.
  int x = 0;
  while (x < frame.width() && frame.pixel(x, 0)[0] == 0) ++x;
  return x;
}

TEST(PictureVideo, EdgeThresholdRisesFromStartByTheRange) {
  TempDir dir;
  FrameBuffer picture = FlatFrame(100, 2, 0, 0, 0);
  // Blue levels 0 to 99 leave room for the largest threshold expected below, 65.
  for (int x = 0; x < 100; ++x) picture.pixel(x, 1)[0] = static_cast<std::uint8_t>(x);
  PictureVideoParams params;
  params.effect = PictureEffect::kEdges;
  params.picture = WritePicture(dir, "p.bmp", picture);
  struct Case {
    int start, end;
    std::vector<std::pair<int, int>> frame_threshold;  // frame counted from 1
  };
  // The expected rise is 25 * k / 126 with halves rounded to even. Frame 2 gives 0.4 and stays at
  // 15, frame 3 gives 0.6 and reaches 16, and frame 63 gives exactly 12.5, which becomes 12 and so
  // 27. With 40 and 15 the size of the difference is used, so frame 125 stands at 40 + 25 = 65.
  const Case cases[] = {
      {15, 40, {{1, 15}, {2, 15}, {3, 16}, {63, 27}, {124, 40}, {125, 40}}},
      // A smaller end still rises from the start.
      {40, 15, {{1, 40}, {2, 40}, {63, 52}, {125, 65}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end);
    params.start = c.start;
    params.end = c.end;
    const std::vector<FrameBuffer> frames = Make(params, dir);
    ASSERT_EQ(frames.size(), 125u);
    for (const auto& [k, threshold] : c.frame_threshold) {
      EXPECT_EQ(ThresholdOf(frames[static_cast<std::size_t>(k - 1)]), threshold) << "frame " << k;
    }
  }
}

TEST(PictureVideo, GrayAndHueLiftGrowWithTheFrame) {
  TempDir dir;
  PictureVideoParams params;
  params.picture = WritePicture(dir, "p.bmp", GrayRow({0, 200}));
  struct Case {
    PictureEffect effect;
    int amount;
    std::vector<std::pair<int, std::vector<int>>> frame_levels;  // frame counted from 1
  };
  // Hue levels follow amount * k / 126: 100 * 63 / 126 is 50, and 100 * 125 / 126 is about 99.2,
  // so 99. The pixel at 200 then passes the top of the range, 299, and is held at 255.
  const Case cases[] = {
      // The gray picture lifted by the frame number, clamped at 255.
      {PictureEffect::kGray, 0, {{1, {1, 201}}, {55, {55, 255}}, {125, {125, 255}}}},
      // Hue adds ramp(amount, k): 1 at frame 1, 50 at 63, 99 at 125 for 100.
      {PictureEffect::kHue, 100, {{1, {1, 201}}, {63, {50, 250}}, {125, {99, 255}}}},
      {PictureEffect::kHue, 0, {{1, {0, 200}}, {125, {0, 200}}}},
  };
  for (const Case& c : cases) {
    params.effect = c.effect;
    params.amount = c.amount;
    const std::vector<FrameBuffer> frames = Make(params, dir);
    // The length is not set in this test, so 125 frames also pins the default of five seconds.
    ASSERT_EQ(frames.size(), 125u);
    for (const auto& [k, levels] : c.frame_levels) {
      EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)], GrayRow(levels))
          << "amount " << c.amount << ", frame " << k;
    }
  }
}

TEST(PictureVideo, BlurRadiusGrowsFromZeroTowardTheRadius) {
  // One white pixel on black spreads over the (2r + 1)^2 box of the frame's radius.
  TempDir dir;
  FrameBuffer picture = FlatFrame(21, 21, 0, 0, 0);
  // Sets the three colour bytes of the middle pixel. From there a box of radius 5 covers columns 5
  // to 15, well inside the 21, so no edge cuts the count short.
  std::fill_n(picture.pixel(10, 10), 3, 255);
  PictureVideoParams params;
  params.effect = PictureEffect::kBlur;
  params.radius = 5;
  params.picture = WritePicture(dir, "p.bmp", picture);
  const std::vector<FrameBuffer> frames = Make(params, dir);
  ASSERT_EQ(frames.size(), 125u);
  // The last frame of each radius: 0 for frames 1 to 12, 1 to 37, 2 to 63, ...
  const std::vector<int> last_frame_of_radius = {12, 37, 63, 88, 113, 125};
  int radius = 0;
  for (int k = 1; k <= 125; ++k) {
    // One step per frame is enough because the listed frames are far apart. The index stays within
    // the list because its last entry equals the last k.
    if (k > last_frame_of_radius[static_cast<std::size_t>(radius)]) ++radius;
    int lit = 0;
    // Any level above 0 counts as lit, since the light gets thin: spread evenly over 11 x 11
    // pixels, 255 leaves only about 2 in each.
    for (int x = 0; x < 21; ++x) lit += frames[static_cast<std::size_t>(k - 1)].pixel(x, 10)[0] > 0;
    EXPECT_EQ(lit, 2 * radius + 1) << "frame " << k;
  }
}

TEST(PictureVideo, RotationTurnsCounterClockwiseByRampedDegreesAboutTheRoundedMiddle) {
  // The middle is half of each side rounded halves to even: 2.5 gives 2 (not 3), 3.5 gives 4
  // and 5.5 gives 6 (not the 3 and 5 of cutting the half off), for the width and the height.
  struct Case {
    int width, height, cx, cy;
  };
  const Case cases[] = {{8, 5, 4, 2}, {7, 11, 4, 6}, {11, 7, 6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TempDir dir;
    const FrameBuffer picture = PatternFrame(c.width, c.height);
    PictureVideoParams params;
    params.effect = PictureEffect::kRotate;
    params.turns = 5;
    params.picture = WritePicture(dir, "p.bmp", picture);
    const std::vector<FrameBuffer> frames = Make(params, dir);
    ASSERT_EQ(frames.size(), 125u);
    // Frame 1 is turned 15 degrees, 63 by 900, 125 by 1785 (four turns and 345 degrees).
    for (const auto& [k, degrees] : {std::pair{1, 15}, {63, 900}, {125, 1785}}) {
      // Counter-clockwise is a negative angle for the kernel. The expected degrees are whole steps
      // of 15: five turns make 120 steps, and 120 * k / 126 rounds to 1, 60 and 119, which gives
      // 15, 900 and 1785.
      EXPECT_DOUBLE_EQ(PictureRotationAngle(5, 125, k), -degrees * std::numbers::pi / 180);
      // The frames are compared exactly, so the angle is worked out in long double and rounded to
      // double once. The check above allows a few units in the last place; this one leaves no such
      // room.
      const double angle = static_cast<double>(static_cast<long double>(-degrees) / 180 *
                                               std::numbers::pi_v<long double>);
      EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)],
                RotateFrame(picture, VideoHeader(c.width, c.height), c.cx, c.cy, angle))
          << "frame " << k;
    }
  }
}

TEST(PictureVideo, RefusesBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string picture = WritePicture(dir, "p.bmp", PatternFrame(8, 4));
  const std::string other = WritePicture(dir, "other.bmp", PatternFrame(8, 6));
  const std::string target = dir / "out.avi";
  struct Case {
    const char* what;
    PictureEffect effect;
    int seconds, radius;
    std::string second, output, message;
  };
  const Case cases[] = {
      {"negative length", PictureEffect::kGray, -1, 5, "", target,
       "The output length cannot be negative: -1 seconds"},
      {"negative radius", PictureEffect::kBlur, 1, -1, "", target,
       "The blur radius cannot be negative: -1"},
      {"pictures that differ", PictureEffect::kBlend, 1, 5, other, target,
       "Hiba: A ket kepfile nem osszerakhato!\n" + picture + ": 8 x 4, 24-bit; " + other +
           ": 8 x 6, 24-bit"},
      {"output over the picture", PictureEffect::kGray, 1, 5, "", picture, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker file already stands at the output path, so the test can tell a refusal that left
    // the old output alone from one that emptied or removed it.
    WriteAll(target, {1, 2, 3});
    const std::vector<std::uint8_t> picture_bytes = ReadAll(picture);
    PictureVideoParams params;
    params.effect = c.effect;
    params.picture = picture;
    params.second_picture = c.second;
    params.seconds = c.seconds;
    params.radius = c.radius;
    params.output = c.output;
    RecordingReporter reporter;
    // An empty message in the table means that any text will do, as long as an Error is thrown.
    const ::testing::Matcher<std::string> message =
        c.message.empty() ? ::testing::Matcher<std::string>(::testing::_)
                          : ::testing::Eq(c.message);
    EXPECT_THAT([&] { MakePictureVideo(OpenPictureVideoInputs(params), reporter); },
                ::testing::ThrowsMessage<Error>(message));
    EXPECT_EQ(reporter.messages(), "");
    EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadAll(picture), picture_bytes);
    // The three entries are the two pictures and the marker file; a temporary file left behind
    // would make it four.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
  }
}

TEST(PictureVideo, StopRequestLeavesNoOutput) {
  TempDir dir;
  PictureVideoParams params;
  params.picture = WritePicture(dir, "p.bmp", PatternFrame(8, 4));
  params.output = dir / "out.avi";
  std::stop_source stop;
  // The stop is requested before the work begins, so the work sees it at its first check.
  stop.request_stop();
  RecordingReporter reporter(stop.get_token());
  EXPECT_THROW(MakePictureVideo(OpenPictureVideoInputs(params), reporter), Cancelled);
  EXPECT_FALSE(std::filesystem::exists(params.output));
  // Only the picture remains, so a partly written file under some other name would be noticed too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

int InfoHeaderSize(const std::string& path) {
  const std::vector<std::uint8_t> b = ReadAll(path);
  // The info header follows the 14-byte file header and opens with its own size, stored low byte
  // first: 124 is 7C 00 00 00. A file too short to hold that field gives 0.
  return b.size() < 18 ? 0 : b[14] | b[15] << 8 | b[16] << 16 | b[17] << 24;
}

TEST(PictureVideo, PicturesFromCommonWritersMakeTheSameVideoAsAPlainPicture) {
  // Rows of 8 pixels fill 24 bytes and need no padding, while 10 and 322 pixels take 30 and 966
  // bytes and need two more each.
  for (const int width : {8, 10, 322}) {
    SCOPED_TRACE(::testing::Message() << "width " << width);
    TempDir dir;
    const FrameBuffer pixels = PatternFrame(width, 3);
    const std::string plain = WritePicture(dir, "plain.bmp", pixels);
    const std::string magick = dir / "magick.bmp";
    const std::string ffmpeg = dir / "ffmpeg.bmp";
    int status = 0;
    testing::RunCommand(
        "convert " + testing::ShellQuote(plain) + " -type TrueColor " + testing::ShellQuote(magick),
        &status);
    ASSERT_EQ(status, 0);
    // Makes sure the converter really wrote the long header; with a 40-byte one the comparison
    // would pass without trying the form it is meant to cover.
    ASSERT_EQ(InfoHeaderSize(magick), 124);
    testing::RunCommand("ffmpeg -v error -y -i " + testing::ShellQuote(plain) + " -pix_fmt bgr24 " +
                            testing::ShellQuote(ffmpeg),
                        &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> pictures = {
        magick, ffmpeg, WritePicture(dir, "v4.bmp", pixels, 108),
        WritePicture(dir, "top-down.bmp", pixels, 124, true)};

    // Hue 0 makes every frame the picture itself; the fade mixes both pictures.
    PictureVideoParams params;
    params.effect = PictureEffect::kHue;
    params.seconds = 1;
    params.picture = plain;
    const std::vector<FrameBuffer> expected = Make(params, dir);
    ASSERT_EQ(expected.size(), 25u);
    // The last frame is where a lift would be largest, so finding the plain picture there shows
    // that the default amount adds nothing.
    EXPECT_EQ(expected[24], pixels);
    for (const std::string& picture : pictures) {
      SCOPED_TRACE(picture);
      params.picture = picture;
      EXPECT_EQ(Make(params, dir), expected);
    }
    params.effect = PictureEffect::kBlend;
    params.picture = plain;
    params.second_picture = WritePicture(dir, "second.bmp", PatternFrame(width, 3, 7));
    const std::vector<FrameBuffer> fade = Make(params, dir);
    params.picture = magick;
    // Writes over the second.bmp used for the first fade. That is fine because those frames are
    // already in memory, and both files hold the same pixels in different forms.
    params.second_picture = WritePicture(dir, "second.bmp", PatternFrame(width, 3, 7), 124, true);
    EXPECT_EQ(Make(params, dir), fade);
  }
}

TEST(PictureVideo, OutputDecodesInFfmpegToTheFramesWeRead) {
  // An odd width: rows are stored padded.
  TempDir dir;
  PictureVideoParams params;
  params.effect = PictureEffect::kRotate;
  params.seconds = 1;
  params.picture = WritePicture(dir, "p.bmp", PatternFrame(10, 7));
  const std::vector<FrameBuffer> ours = Make(params, dir);
  EXPECT_EQ(testing::FfprobeComplaints(dir / "out.avi"), "");
  // The check by ffmpeg does not depend on our reader, which would not notice a padding mistake
  // that the writer shares.
  EXPECT_EQ(testing::DecodeWithFfmpeg(dir / "out.avi", 10, 7), ours);
}

}  // namespace
}  // namespace aviedit::pictures
