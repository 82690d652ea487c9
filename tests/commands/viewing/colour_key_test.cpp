#include "commands/viewing/colour_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "commands/viewing/viewing_dialogs.h"
#include "formats/bmp_picture.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit {
namespace {

using testing::FlatFrame;
using ::testing::HasSubstr;
using testing::PatternFrame;
using testing::ReadAll;
using testing::TempDir;
using ::testing::ThrowsMessage;
using testing::WriteAll;

// A reporter that keeps the pictures shown on the canvas.
class CanvasReporter : public RecordingReporter {
 public:
  struct Shown {
    int x, y;
    FrameBuffer picture;
  };
  std::vector<Shown> shown;
  void ShowPicture(int x, int y, const FrameBuffer& picture) override {
    shown.push_back({x, y, picture});
  }
};

// The colour key as the command line runs it: the inputs opened and checked, then the work.
void Key(viewing::ColourKeyParams params, Reporter& reporter) {
  viewing::ColourKey(viewing::OpenColourKeyInputs(std::move(params)), reporter);
}

void SetPixel(FrameBuffer& f, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  f.pixel(x, y)[0] = b;
  f.pixel(x, y)[1] = g;
  f.pixel(x, y)[2] = r;
}

// Frames 0 to 2 are patterns, so that only frame 3 can give the expected result.
void WriteVideoWithFrame3(const std::string& path, const FrameBuffer& frame3, int extra = 0) {
  const int w = frame3.width();
  const int h = frame3.height();
  std::vector<FrameBuffer> frames{PatternFrame(w, h, 1), PatternFrame(w, h, 2),
                                  PatternFrame(w, h, 3), frame3};
  for (int i = 0; i < extra; ++i) frames.push_back(PatternFrame(w, h, 9 + i));
  testing::WriteVideo(path, frames);
}

struct KeyCase {
  const char* name;
  Rgb key;
  // Pixels of frame 3 (x, blue, green, red) on row 0 of a flat (10, 20, 30) frame, and
  // whether each is replaced.
  struct Probe {
    int x;
    std::uint8_t b, g, r;
    bool replaced;
  };
  std::vector<Probe> probes;
  bool background_replaced;
};

class ColourKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ColourKeyCases, ReplacesThePixelsNearTheKeyByThePicture) {
  const KeyCase& c = GetParam();
  TempDir dir;
  // Width 7: rows of 21 bytes are stored padded to 24.
  FrameBuffer frame = FlatFrame(7, 3, 10, 20, 30);
  for (const auto& p : c.probes) SetPixel(frame, p.x, 0, p.b, p.g, p.r);
  WriteVideoWithFrame3(dir / "v.avi", frame, 1);
  const FrameBuffer picture = PatternFrame(7, 3, 5);
  WriteAll(dir / "p.bmp", testing::BmpBytes(picture));

  CanvasReporter reporter;
  Key({dir / "v.avi", dir / "p.bmp", c.key, dir / "o.bmp"}, reporter);

  const BmpPicture out = ReadBmpPicture(dir / "o.bmp");
  FrameBuffer expected = frame;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 7; ++x) {
      bool replaced = c.background_replaced;
      for (const auto& p : c.probes) {
        if (y == 0 && p.x == x) replaced = p.replaced;
      }
      if (replaced) std::copy_n(picture.pixel(x, y), 3, expected.pixel(x, y));
    }
  }
  EXPECT_EQ(out.pixels, expected);
  EXPECT_EQ(out.header, ReadBmpPicture(dir / "p.bmp").header);
  EXPECT_TRUE(reporter.messages().empty());
  ASSERT_EQ(reporter.shown.size(), 1u);
  EXPECT_EQ(reporter.shown[0].x, 0);
  EXPECT_EQ(reporter.shown[0].y, 50);
  EXPECT_EQ(reporter.shown[0].picture, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ColourKeyCases,
    ::testing::Values(
        // Nothing near: the output is frame 3 itself.
        KeyCase{"NoPixelNear", {200, 100, 250}, {{2, 0, 0, 0, false}}, false},
        // The key is the background: it is replaced, a far pixel is kept.
        KeyCase{"FlatBackground", {30, 20, 10}, {{3, 255, 255, 255, false}}, true},
        // Squared distance 100 (6, 8, 0 away) is taken; 101 (6, 8, 1 away) is not.
        KeyCase{"DistanceExactlyTen",
                {100, 100, 100},
                {{0, 100, 108, 106, true}, {1, 101, 108, 106, false}, {2, 92, 100, 94, true}},
                false},
        // A blue key replaces blue pixels, not red ones.
        KeyCase{"BlueKey", {0, 0, 255}, {{1, 255, 0, 0, true}, {4, 0, 0, 255, false}}, false}),
    [](const ::testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

TEST(ColourKey, RefusesUnfitInputsBeforeTheOutputIsTouched) {
  TempDir dir;
  const FrameBuffer frame = FlatFrame(8, 4, 1, 2, 3);
  testing::WriteVideo(dir / "three.avi", {frame, frame, frame});
  WriteVideoWithFrame3(dir / "four.avi", frame);
  WriteAll(dir / "p.bmp", testing::BmpBytes(PatternFrame(8, 4)));
  WriteAll(dir / "wide.bmp", testing::BmpBytes(PatternFrame(12, 4)));
  WriteAll(dir / "not.avi", {'h', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e', '!'});
  const std::vector<std::uint8_t> before = {'o', 'l', 'd'};

  struct Refusal {
    std::string video, picture, message;
  } refusals[] = {
      {"three.avi", "p.bmp", "Frame 3 is not in the video"},
      {"four.avi", "wide.bmp", "The picture"},
      {"not.avi", "p.bmp", "Nem Avi file!"},
      {"four.avi", "missing.bmp", "File not found"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.video + " " + r.picture);
    WriteAll(dir / "out.bmp", before);
    RecordingReporter reporter;
    EXPECT_THAT(
        [&] {
          Key({dir / r.video, dir / r.picture, {}, dir / "out.bmp"}, reporter);
        },
        ThrowsMessage<Error>(HasSubstr(r.message)));
    EXPECT_EQ(ReadAll(dir / "out.bmp"), before);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
}

// Runs a test in a folder of its own, as the fixed names are taken from the current one.
class InFolder : public ::testing::Test {
 protected:
  InFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InFolder() override { std::filesystem::current_path(previous_); }
  TempDir dir_;
  std::filesystem::path previous_;
};

using Teszt1Click = InFolder;

TEST_F(Teszt1Click, UsesTheFixedNamesAndTheColourDialogsKey) {
  FrameBuffer frame = FlatFrame(8, 4, 0, 0, 0);
  SetPixel(frame, 5, 2, 9, 9, 9);
  WriteVideoWithFrame3("v.avi", frame);
  const FrameBuffer picture = PatternFrame(8, 4, 7);
  WriteAll("352288.bmp", testing::BmpBytes(picture));

  testing::ScriptedServices services;
  AppState state;
  services.open_answers.push_back("v.avi");
  // No colour chosen: the dialog's first colour, black, is the key.
  std::optional<Work> work = viewing::Teszt1Click(services, state);
  ASSERT_TRUE(work.has_value());
  // The work keys what the flow read: files put under the same names in between are not
  // read again.
  WriteVideoWithFrame3("other.avi", FlatFrame(8, 4, 9, 9, 9));
  std::filesystem::rename("other.avi", "v.avi");
  WriteAll("352288.bmp", testing::BmpBytes(FlatFrame(8, 4, 1, 2, 3)));
  CanvasReporter reporter;
  (*work)(reporter);

  FrameBuffer expected = picture;
  SetPixel(expected, 5, 2, 9, 9, 9);  // 243 away from black
  EXPECT_EQ(ReadBmpPicture("out.bmp").pixels, expected);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_FALSE(state.FrameLoaded);
  EXPECT_TRUE(state.InputFileName.empty());
}

TEST_F(Teszt1Click, EndsQuietlyOrRefusesBeforeAskingTheColour) {
  const FrameBuffer frame = FlatFrame(8, 4, 0, 0, 0);
  testing::WriteVideo("short.avi", {frame, frame, frame});
  WriteAll("352288.bmp", testing::BmpBytes(frame));
  testing::ScriptedServices services;
  AppState state;

  EXPECT_FALSE(viewing::Teszt1Click(services, state).has_value());  // dialog cancelled

  services.open_answers.push_back("short.avi");
  services.colour_answers.push_back({1, 2, 3});
  EXPECT_THROW(static_cast<void>(viewing::Teszt1Click(services, state)), Error);
  EXPECT_EQ(services.colour_answers.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists("out.bmp"));
}

}  // namespace
}  // namespace aviedit
