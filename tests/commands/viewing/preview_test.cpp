/*
 * Runs the viewing handlers against scripted services and compares what they leave on the canvas,
 * in the edit fields, in the message list and in AppState. The video tests write small AVI files
 * into a temporary folder, open one with OpenVideo and read the preview back from canvas position
 * (0, 80). OpenVideo has to come before Button2Click, which takes the frame number from kEdit4 and
 * draws from the video that AppState already refers to. The save-name test needs no file:
 * FormActivate sets the default name that Button3Click then replaces or keeps.
 */
#include "commands/viewing/preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/viewing/viewing_dialogs.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/scripted_services.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using ::testing::HasSubstr;
using testing::PatternFrame;
using testing::ScriptedServices;
using testing::TempDir;
using ::testing::ThrowsMessage;

// Gives the pixels as a FrameBuffer, so a test can compare a whole preview with == against the
// frame it expects.
FrameBuffer CanvasRect(ScriptedServices& services, int x, int y, int w, int h) {
  return services.canvas.ReadRect(x, y, w, h);
}

TEST(OpenVideo, PreviewsAnEightBitVideoThroughItsPaletteBelowTheControls) {
  TempDir dir;
  // 12 pixels of one byte each: a row is the 12 bytes of a 4-pixel picture.
  FrameBuffer indices(4, 2);
  // The values run on from one row to the next: row 0 holds 0, 1, 2, 3, 4, 0, ... and row 1 starts
  // at 12 % 5 = 2. The rows therefore differ, and swapped rows would fail the comparison.
  for (std::size_t i = 0; i < indices.size_bytes(); ++i)
    indices.bytes()[i] = static_cast<std::uint8_t>(i % 5);
  AviRecipe recipe;
  recipe.width = 12;
  recipe.height = 2;
  recipe.bit_count = 8;
  recipe.padded_rows = false;
  recipe.palette_entries = 4;  // gray levels 0 to 3; index 4 lies beyond the palette
  recipe.frames = {indices};
  testing::WriteAll(dir / "p.avi", testing::BuildAvi(recipe));

  ScriptedServices services;
  AppState state;
  viewing::OpenVideo(services, state, dir / "p.avi");

  FrameBuffer expected(12, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::uint8_t v = indices.row(y)[x];
      // Index 4 has no palette entry and is expected as black, the same as index 0.
      const std::uint8_t level = v < 4 ? v : 0;
      std::fill_n(expected.pixel(x, y), 3, level);
    }
  }
  EXPECT_EQ(CanvasRect(services, 0, 80, 12, 2), expected);
  EXPECT_TRUE(state.FrameLoaded);
  EXPECT_EQ(state.CurrentHeader.biBitCount, 8);
}

// An open that finds nothing it can draw changes neither the state nor Edit1.
TEST(OpenVideo, LeavesTheStateAsItWasWhenNoFrameIsDrawn) {
  TempDir dir;
  testing::WritePatternVideo(dir / "good.avi", 8, 4, 2);
  AviRecipe compressed;
  compressed.compression = FourccValue("MJPG");
  compressed.frames = {PatternFrame(8, 4)};
  testing::WriteAll(dir / "mjpg.avi", testing::BuildAvi(compressed));
  AviRecipe sixteen;
  sixteen.bit_count = 16;
  sixteen.frames = {PatternFrame(8, 4)};
  testing::WriteAll(dir / "16bit.avi", testing::BuildAvi(sixteen));
  AviRecipe empty;
  testing::WriteAll(dir / "empty.avi", testing::BuildAvi(empty));
  // Half the file keeps the RIFF signature at its start, so this case still expects the title
  // "RIFF".
  std::vector<std::uint8_t> cut = testing::ReadAll(dir / "good.avi");
  cut.resize(cut.size() / 2);
  testing::WriteAll(dir / "cut.avi", cut);
  testing::WriteAll(dir / "text.avi", {'j', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e',
                                       'x', 't', '.', '.'});

  ScriptedServices services;
  AppState state;
  viewing::OpenVideo(services, state, dir / "good.avi");
  // A copy taken after one successful open; each failing open below is measured against it, so a
  // change made by one bad file also shows up in the cases after it.
  const AppState good = state;
  const FrameBuffer shown = CanvasRect(services, 0, 80, 8, 4);

  struct Bad {
    const char* file;
    const char* message;
    const char* title;
  } bad[] = {
      {"mjpg.avi", "compressed (MJPG)", "RIFF"}, {"16bit.avi", "16-bit", "RIFF"},
      {"empty.avi", "no frames", "RIFF"},        {"cut.avi", ": ", "RIFF"},
      {"text.avi", "Nem Avi file!", "just"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.file);
    services.messages.clear();
    EXPECT_THAT([&] { viewing::OpenVideo(services, state, dir / b.file); },
                ThrowsMessage<Error>(HasSubstr(b.message)));
    // The title follows the first four bytes of the file even when the open fails ("just" for
    // text.avi), unlike the state and Edit1.
    EXPECT_EQ(services.Title(), b.title);
    EXPECT_EQ(state.InputFileName, good.InputFileName);
    EXPECT_EQ(services.edits[EditField::kEdit1], good.InputFileName);
    EXPECT_EQ(state.CurrentHeader, good.CurrentHeader);
    EXPECT_TRUE(state.FrameLoaded);
    EXPECT_EQ(CanvasRect(services, 0, 80, 8, 4), shown);
  }
}

// A damaged video opens on the frames the reader salvaged, and one box says what it repaired;
// an undamaged one opens without a box.
TEST(OpenVideo, ADamagedVideoOpensWithABoxOfItsRepairs) {
  TempDir dir;
  AviRecipe r;
  r.index = AviRecipe::Index::kNone;
  r.frames = {PatternFrame(8, 4, 0), PatternFrame(8, 4, 1), PatternFrame(8, 4, 2)};
  testing::Bytes cut = testing::BuildAvi(r);
  // With no index after the frames, the 10 missing bytes come out of the last frame's 96 (8 x 4
  // pixels of 3 bytes), leaving two whole frames. An index at the end would have taken the cut
  // instead.
  cut.resize(cut.size() - 10);
  testing::WriteAll(dir / "cut.avi", cut);
  testing::WritePatternVideo(dir / "good.avi", 8, 4, 2);

  ScriptedServices services;
  AppState state;
  viewing::OpenVideo(services, state, dir / "good.avi");
  EXPECT_THAT(services.messages, ::testing::IsEmpty());
  viewing::OpenVideo(services, state, dir / "cut.avi");
  // The messages are not cleared between the two opens, so this also proves that both repairs
  // share one box, joined by a line break.
  EXPECT_THAT(
      services.messages,
      ::testing::ElementsAre(dir / "cut.avi" + ": movi list cut short by the end of the file\n" +
                             dir / "cut.avi" + ": last frame cut short: 2 of 3 frames read"));
  EXPECT_EQ(state.InputFileName, dir / "cut.avi");
  EXPECT_EQ(CanvasRect(services, 0, 80, 8, 4), PatternFrame(8, 4, 0));
}

TEST(Button2Click, RefusesFrameNumbersOutsideTheVideoAndTextThatIsNoNumber) {
  TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 3);
  ScriptedServices services;
  AppState state;
  viewing::OpenVideo(services, state, dir / "v.avi");
  const FrameBuffer frame0 = CanvasRect(services, 0, 80, 8, 4);

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"3", "Frame 3 is not in the video (frames 0 to 2)"},
      {"-1", "Frame -1 is not in the video"},
      {"abc", "'abc' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    services.edits[EditField::kEdit4] = c.text;
    EXPECT_THAT([&] { static_cast<void>(viewing::Button2Click(services, state)); },
                ThrowsMessage<Error>(HasSubstr(c.message)));
    // A refused number leaves frame 0 on the canvas; 3 is the first number past the end of a
    // three-frame video.
    EXPECT_EQ(CanvasRect(services, 0, 80, 8, 4), frame0);
  }
  services.edits[EditField::kEdit4] = "$2";  // hexadecimal is a number too
  EXPECT_FALSE(viewing::Button2Click(services, state));
  EXPECT_EQ(CanvasRect(services, 0, 80, 8, 4), PatternFrame(8, 4, 2));
}

TEST(Button3Click, TakesTheChosenNameAndKeepsThePreviousOneOnCancel) {
  ScriptedServices services;
  AppState state;
  viewing::FormActivate(services, state);
  EXPECT_EQ(state.OutputFileName, "output.avi");
  // Answers are used in order: the first click gets a name, the second gets nullopt, which stands
  // for a cancelled dialog.
  services.save_answers = {std::string("chosen.avi"), std::nullopt};
  EXPECT_FALSE(viewing::Button3Click(services, state));
  EXPECT_EQ(state.OutputFileName, "chosen.avi");
  EXPECT_EQ(services.edits[EditField::kEdit5], "chosen.avi");
  EXPECT_FALSE(viewing::Button3Click(services, state));
  EXPECT_EQ(state.OutputFileName, "chosen.avi");
  EXPECT_EQ(services.edits[EditField::kEdit5], "chosen.avi");
}

}  // namespace
}  // namespace aviedit
