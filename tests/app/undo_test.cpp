// Edit > Undo and Redo in the real window: the opened video's in-place effects taken back
// and applied again, several levels in order, named in the menu, the frame shown drawn
// again, and no level's file left once the history is dropped.
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "commands/core/dialog_inputs.h"
#include "formats/avi_reader.h"
#include "formats/rollback_journal.h"

namespace aviedit {
namespace {

using Undo = testing::FormTest;
using testing::ReadAll;

// Looks the item up by object name anywhere below the window. findChild gives null for a name that
// no action has, and the callers use the result unchecked, so the name must match exactly.
QAction* Item(TForm1& form, const char* name) { return form.findChild<QAction*>(name); }

// Collects the dot-files directly in a folder. The undo and redo levels are kept beside the video
// under names such as ".v.avi.aviedit-undo-<process id>-0", so an empty set means that no level is
// left.
std::set<std::string> Hidden(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // directory_iterator leaves out "." and "..", so those two can't be taken for levels.
    if (name.front() == '.') names.insert(name);
  }
  return names;
}

// Effect and Choose return only once the job has ended and the queued events have run, so a test
// may read the file, the menu and the canvas right after them.
class UndoInTheWindow : public Undo {
 protected:
  void Effect(void (TForm1::*handler)(), std::vector<std::string> answers) {
    // Replaces whatever an earlier command left unread. The answers go in the order the boxes ask:
    // first frame, last frame, then the effect's own number, so {"2", "10", "45"} is frames 2 to
    // 10 with 45.
    dialogs_.input_answers.assign(answers.begin(), answers.end());
    (form().*handler)();
    // A failed ASSERT leaves just this helper; the test that called it goes on.
    ASSERT_TRUE(form().WaitUntilIdle());
    QApplication::processEvents();
  }
  void Choose(const char* name) {
    QAction* item = Item(form(), name);
    // Triggering a disabled action does nothing, so without this check a missing level would show
    // up only later, as a mismatch of bytes.
    ASSERT_TRUE(item->isEnabled()) << name;
    item->trigger();
    ASSERT_TRUE(form().WaitUntilIdle());
    QApplication::processEvents();
  }
  std::string Text(const char* name) { return Item(form(), name)->text().toStdString(); }
};

// Keeps a copy of the file after each effect and compares whole files, so a step that restored too
// few bytes, or touched others, fails too.
TEST_F(UndoInTheWindow, UndoAndRedoWalkSeveralEffectsInOrderAndNameThem) {
  testing::WritePatternVideo(Path("v.avi"), 10, 6, 12);
  Open("v.avi");
  const std::vector<std::uint8_t> original = ReadAll(Path("v.avi"));
  EXPECT_FALSE(Item(form(), "Undo1")->isEnabled());
  // The lists are compared in order: Qt treats the first shortcut as the primary one.
  EXPECT_EQ(Item(form(), "Undo1")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))}));
  EXPECT_EQ(Item(form(), "Redo1")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                 QKeySequence(QStringLiteral("Ctrl+Y"))}));

  // The ranges 1-3, 2-10 and 0-11 overlap: frames 2 and 3 go through all three effects, so they
  // come back right only if the levels are taken newest first.
  Effect(&TForm1::Gray1Click, {"1", "3"});
  const std::vector<std::uint8_t> gray = ReadAll(Path("v.avi"));
  Effect(&TForm1::Rotate1Click, {"2", "10", "45"});
  const std::vector<std::uint8_t> rotated = ReadAll(Path("v.avi"));
  Effect(&TForm1::LinearFilter1Click, {"0", "11", "2"});
  const std::vector<std::uint8_t> blurred = ReadAll(Path("v.avi"));
  EXPECT_EQ(Text("Undo1"), "Undo Linear Filter, frames 0\u201311");
  EXPECT_FALSE(Item(form(), "Redo1")->isEnabled());

  // Each undo moves one level over to the redo side: the Undo item then names the next older
  // effect and the Redo item the one just taken back.
  Choose("Undo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), rotated);
  EXPECT_EQ(Text("Undo1"), "Undo Rotate, frames 2\u201310");
  EXPECT_EQ(Text("Redo1"), "Redo Linear Filter, frames 0\u201311");
  Choose("Undo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), gray);
  Choose("Undo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), original);
  EXPECT_FALSE(Item(form(), "Undo1")->isEnabled());
  EXPECT_EQ(Text("Redo1"), "Redo Gray, frames 1\u20133");

  // Turns round halfway: up to rotated, down to gray, then up twice to blurred. A level must
  // survive being applied in both directions.
  Choose("Redo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), gray);
  Choose("Redo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), rotated);
  Choose("Undo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), gray);
  Choose("Redo1");
  Choose("Redo1");
  EXPECT_EQ(ReadAll(Path("v.avi")), blurred);
  EXPECT_FALSE(Item(form(), "Redo1")->isEnabled());

  // A new effect after an undo drops what could be redone.
  Choose("Undo1");
  // The file stands at rotated here, with the filter waiting to be redone.
  Effect(&TForm1::Gray1Click, {"5", "5"});
  EXPECT_FALSE(Item(form(), "Redo1")->isEnabled());
  // A range of a single frame still names both of its ends.
  EXPECT_EQ(Text("Undo1"), "Undo Gray, frames 5\u20135");
  // The nine undos and redos above add no message of their own.
  EXPECT_EQ(dialogs_.messages.size(), 4u);  // the four effects' "Kesz!", nothing else
}

TEST_F(UndoInTheWindow, TheFrameShownIsDrawnAgainAfterAnUndoAndARedo) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 3);
  Open("v.avi");
  // Frame 1 lies inside the range 0-2, so the effect changes the very picture on show.
  form().ShowFrame(1);
  const FrameBuffer before = Canvas(0, kFrameTop, 8, 4);
  Effect(&TForm1::Gray1Click, {"0", "2"});
  const FrameBuffer gray = Canvas(0, kFrameTop, 8, 4);
  // If the effect had not changed the canvas, the comparisons below would hold even with nothing
  // drawn again.
  ASSERT_NE(gray, before);
  Choose("Undo1");
  EXPECT_EQ(Canvas(0, kFrameTop, 8, 4), before);
  EXPECT_EQ(form().shown_frame(), 1);
  Choose("Redo1");
  EXPECT_EQ(Canvas(0, kFrameTop, 8, 4), gray);
}

TEST_F(UndoInTheWindow, OpeningAnotherVideoOrClosingRemovesTheLevels) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 6);
  testing::WritePatternVideo(Path("w.avi"), 8, 4, 6);
  Open("v.avi");
  Effect(&TForm1::Gray1Click, {"0", "2"});
  Effect(&TForm1::Rotate1Click, {"0", "2", "90"});
  Choose("Undo1");
  // Two effects with one undone leave a file on each side of the history.
  EXPECT_EQ(Hidden(dir_.path()).size(), 2u);  // one undo level, one redo level
  Open("w.avi");
  EXPECT_TRUE(Hidden(dir_.path()).empty());
  EXPECT_FALSE(Item(form(), "Undo1")->isEnabled());
  EXPECT_FALSE(Item(form(), "Redo1")->isEnabled());

  Effect(&TForm1::Gray1Click, {"0", "2"});
  EXPECT_EQ(Hidden(dir_.path()).size(), 1u);
  form().close();
  EXPECT_TRUE(Hidden(dir_.path()).empty());
}

TEST_F(UndoInTheWindow, CancelPutsTheVideoBackAndSaysSo) {
  // Some 46 MB of pixels (320 x 240 x 3 x 200), to keep the filter running until Cancel is
  // clicked.
  testing::WritePatternVideo(Path("v.avi"), 320, 240, 200);
  Open("v.avi");
  const std::vector<std::uint8_t> original = ReadAll(Path("v.avi"));
  dialogs_.messages.clear();
  dialogs_.input_answers = {"0", "199", "7"};
  // Called directly, since Effect would wait for the job to end.
  form().LinearFilter1Click();
  // Had the job ended already, the click would test nothing.
  ASSERT_TRUE(form().jobs().busy());
  form().CancelButton->click();
  ASSERT_TRUE(form().WaitUntilIdle());
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{"Stopped; the video is unchanged.\n" + Path("v.avi")});
  EXPECT_EQ(ReadAll(Path("v.avi")), original);
  EXPECT_FALSE(Item(form(), "Undo1")->isEnabled());
  EXPECT_TRUE(Hidden(dir_.path()).empty());
}

// A window that crashed left its levels; the next open removes them, and rolls back an
// effect a crash cut short, saying so.
TEST_F(UndoInTheWindow, OpeningRollsBackACutShortEffectAndRemovesLevelsOfEndedWindows) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 6);
  const std::vector<std::uint8_t> original = ReadAll(Path("v.avi"));
  // Yields the process id of a program that has ended. The child leaves by _exit, which skips the
  // exit handlers and destructors it shares with the test.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an ended child still holds its process id and would look alive.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  testing::WriteAll(Path(".v.avi.aviedit-undo-" + std::to_string(child) + "-0"), {1});
  // An effect cut short: its journal saved, one frame half written.
  {
    // Taken before the damage: the place and size of frame 2's data in the file.
    const AviReader layout(Path("v.avi"));
    const FrameChunk chunk = layout.layout().frames[2];
    BinaryFile file(Path("v.avi"), BinaryFile::Mode::kReadWrite);
    // Must come before the write below, as the journal has to hold the old bytes. Its label is
    // what the message at opening starts with.
    const RollbackJournal journal =
        RollbackJournal::Begin(file, {{chunk.data_position, static_cast<std::int64_t>(chunk.size)}},
                               "Gray, frames 2\u20132");
    file.Seek(chunk.data_position);
    file.Write(std::vector<std::uint8_t>(chunk.size / 2, 0));
  }
  dialogs_.messages.clear();
  Open("v.avi");
  ASSERT_FALSE(dialogs_.messages.empty());
  EXPECT_EQ(
      dialogs_.messages[0],
      "Gray, frames 2\u20132 was cut short; the video has been put back as it was before it: " +
          Path("v.avi"));
  EXPECT_EQ(ReadAll(Path("v.avi")), original);
  EXPECT_TRUE(Hidden(dir_.path()).empty());
}

// The video changed behind the window's back: the level is refused, never applied.
TEST_F(UndoInTheWindow, AVideoChangedSinceIsNotUndone) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 6);
  Open("v.avi");
  Effect(&TForm1::Gray1Click, {"0", "2"});
  // Same size and frame count but another pattern, so the file's length alone can't give the
  // change away.
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 6, 9);
  const std::vector<std::uint8_t> other = ReadAll(Path("v.avi"));
  dialogs_.messages.clear();
  // The item is still enabled, as Choose checks; the refusal comes when it is chosen.
  Choose("Undo1");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find("was not applied"), std::string::npos)
      << dialogs_.messages[0];
  EXPECT_EQ(ReadAll(Path("v.avi")), other);
}

// Beyond the journal's limit the effect asks first: Yes runs it without undo, No ends the
// command.
TEST_F(UndoInTheWindow, AnEffectBeyondTheJournalLimitAsksToRunWithoutUndo) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 6);
  Open("v.avi");
  const std::vector<std::uint8_t> original = ReadAll(Path("v.avi"));
  ::setenv("AVIEDIT_JOURNAL_LIMIT", "200", 1);
  // Six frames of 8 x 4 pixels take 6 x 96 = 576 bytes, over the limit of 200. The limit is set
  // after the window has opened the video and still counts.
  dialogs_.yes_no_answers = {false};
  Effect(&TForm1::Gray1Click, {"0", "5"});
  EXPECT_EQ(ReadAll(Path("v.avi")), original);
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_NE(dialogs_.questions[0].prompt.find("Run Gray, frames 0\u20135 without undo?"),
            std::string::npos)
      << dialogs_.questions[0].prompt;
  dialogs_.yes_no_answers = {true};
  Effect(&TForm1::Gray1Click, {"0", "5"});
  ::unsetenv("AVIEDIT_JOURNAL_LIMIT");
  EXPECT_NE(ReadAll(Path("v.avi")), original);
  // The effect ran, yet left neither a level nor a file.
  EXPECT_FALSE(Item(form(), "Undo1")->isEnabled());
  EXPECT_TRUE(Hidden(dir_.path()).empty());
}

}  // namespace
}  // namespace aviedit
