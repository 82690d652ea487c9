#include <QAction>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "formats/avi_writer.h"

namespace aviedit {
namespace {

using testing::FormTest;
using testing::PatternFrame;

using JobRunnerTest = FormTest;

// A long write into OutputFileName: a frame a millisecond, the bar stepped per frame and
// each frame shown on the canvas, stopping when asked.
Work LongWrite(const std::string& target, std::atomic<int>& frames_written) {
  return [target, &frames_written](Reporter& reporter) {
    constexpr int kFrames = 60000;
    AviWriter writer(target, testing::VideoHeader(8, 4), kFrames);
    reporter.SetProgress(0, kFrames, 0);
    for (int k = 0; k < kFrames; ++k) {
      reporter.CheckStop();
      const FrameBuffer frame = PatternFrame(8, 4, k);
      writer.WriteFrame(frame);
      reporter.ShowPicture(0, 80, frame);
      reporter.StepProgress(1);
      frames_written = k + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.Finish();
    reporter.Message("Kesz");
  };
}

// Runs the event loop until `done` holds or 20 seconds have passed.
template <typename Done>
bool SpinUntil(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

void ExpectIdleLook(TForm1& form) {
  EXPECT_TRUE(form.menuBar()->isEnabled());
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_TRUE(form.Button2->isEnabled());
  EXPECT_TRUE(form.Button3->isEnabled());
  EXPECT_FALSE(form.CancelButton->isVisible());
  EXPECT_EQ(form.ProgressBar1->geometry(), QRect(256, 56, 177, 17));
}

TEST_F(JobRunnerTest, TheWindowStaysLiveWhileAWorkRunsAndCancelLeavesNoOutput) {
  const std::vector<std::uint8_t> previous = {'p', 'r', 'e', 'v'};
  testing::WriteAll(Path("output.avi"), previous);
  std::atomic<int> frames = 0;
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Cancel button");
    frames = 0;
    form().Dispatch("LongWrite", [&](WindowServices&, AppState& state) {
      return std::optional<Work>(LongWrite(Path(state.OutputFileName), frames));
    });
    EXPECT_TRUE(form().jobs().busy());
    // The bar moves and the canvas shows what the work draws, while the commands wait.
    ASSERT_TRUE(SpinUntil([&] { return form().ProgressBar1->value() > 20; }));
    EXPECT_EQ(form().ProgressBar1->maximum(), 60000);
    ASSERT_TRUE(SpinUntil([&] {
      return form().canvas()->ReadRect(0, 80, 8, 4) != PatternFrame(8, 4, 0) && frames > 25;
    }));
    EXPECT_FALSE(form().menuBar()->isEnabled());
    EXPECT_FALSE(form().Button1->isEnabled());
    EXPECT_FALSE(form().Button2->isEnabled());
    EXPECT_TRUE(form().CancelButton->isVisible());
    QSignalSpy started(&form(), &TForm1::commandStarted);
    form().Button2Click();  // another command is not taken
    EXPECT_EQ(started.size(), 0);

    if (by_escape) {
      QTest::keyClick(&form(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(form().CancelButton, Qt::LeftButton);
    }
    ASSERT_TRUE(form().WaitUntilIdle());
    EXPECT_LT(frames, 60000);
    // The stop is told, and that nothing was written; the bar is empty again.
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Stopped\nNothing was written."});
    dialogs_.messages.clear();
    EXPECT_EQ(form().ProgressBar1->value(), 0);
    EXPECT_EQ(testing::ReadAll(Path("output.avi")), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
    ExpectIdleLook(form());
  }
}

TEST_F(JobRunnerTest, ShowsTheClosingMessageOrTheErrorWhenTheWorkEnds) {
  struct Case {
    const char* name;
    Work work;
    std::vector<std::string> messages;
  } cases[] = {
      {"done",
       [](Reporter& r) {
         r.SetProgress(0, 10, 0);
         for (int i = 0; i < 12; ++i) r.StepProgress(1);  // past the end: the bar stays full
         r.Done("Kesz");
       },
       {"Kesz"}},
      {"error", [](Reporter&) { throw Error("Disk full: output.avi"); }, {"Disk full: output.avi"}},
      {"stopped", [](Reporter&) { throw Cancelled(); }, {"Stopped\nNothing was written."}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    form().Dispatch(
        c.name, [&](WindowServices&, AppState&) { return std::optional<Work>(std::move(c.work)); });
    ASSERT_TRUE(form().WaitUntilIdle());
    EXPECT_EQ(dialogs_.messages, c.messages);
    ExpectIdleLook(form());
    // Once the messages are read, the bar is empty for the next command.
    EXPECT_EQ(form().ProgressBar1->value(), 0);
  }

  // An error in the dialog flow is shown, and no work starts.
  dialogs_.messages.clear();
  form().Dispatch("refused", [](WindowServices&, AppState&) -> std::optional<Work> {
    throw Error("Please open a file!");
  });
  EXPECT_FALSE(form().jobs().busy());
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Please open a file!"});
}

// A flow that starts another command itself leaves the runner busy: its own work is not
// dropped without a word.
TEST_F(JobRunnerTest, AWorkTheRunnerCannotTakeIsSaid) {
  bool outer_ran = false;
  form().Dispatch("Outer", [&](WindowServices&, AppState&) {
    form().Dispatch("Inner", [](WindowServices&, AppState&) {
      return std::optional<Work>([](Reporter& r) { r.Done("Inner done"); });
    });
    return std::optional<Work>([&](Reporter&) { outer_ran = true; });
  });
  ASSERT_TRUE(form().WaitUntilIdle());
  EXPECT_FALSE(outer_ran);
  EXPECT_EQ(dialogs_.messages,
            (std::vector<std::string>{"Another command is still running; this one did not start.",
                                      "Inner done"}));
  ExpectIdleLook(form());
}

TEST_F(JobRunnerTest, ClosingTheWindowStopsTheWork) {
  std::atomic<int> frames = 0;
  form().Dispatch("LongWrite", [&](WindowServices&, AppState& state) {
    return std::optional<Work>(LongWrite(Path(state.OutputFileName), frames));
  });
  ASSERT_TRUE(SpinUntil([&] { return frames > 5; }));
  form_.reset();
  EXPECT_LT(frames, 60000);
  EXPECT_FALSE(std::filesystem::exists(Path("output.avi")));
}

}  // namespace
}  // namespace aviedit
