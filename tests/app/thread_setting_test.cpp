// The window's thread setting: the texts it takes, the menu item that asks for it, and the
// count it keeps between runs of the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QSettings>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/thread_setting.h"
#include "app_fixture.h"
#include "kernels/threads.h"

namespace aviedit {
namespace {

using testing::FormTest;

TEST(ThreadSetting, TakesAutomaticOrAWholeNumberFromOneTo1024) {
  const struct {
    const char* text;
    std::optional<int> setting;
  } cases[] = {
      {"automatic", kAutomaticThreads},
      {"  Automatic ", kAutomaticThreads},
      {"AUTOMATIC", kAutomaticThreads},
      {"1", 1},
      {"7", 7},
      {" 12 ", 12},
      {"1024", 1024},
      {"$10", 16},
      {"$400", 1024},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"1025", std::nullopt},
      {"$401", std::nullopt},
      {"", std::nullopt},
      {"auto", std::nullopt},
      {"automatically", std::nullopt},
      {"4 threads", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadThreadSetting(c.text), c.setting) << '"' << c.text << '"';
  }
  EXPECT_EQ(ThreadSettingText(kAutomaticThreads), "automatic");
  EXPECT_EQ(ThreadSettingText(12), "12");
}

using ThreadMenu = FormTest;

QAction* ThreadsItem(TForm1& form) { return form.menuBar()->findChild<QAction*>("Threads1"); }

TEST_F(ThreadMenu, AsksTheCountAsksAgainOnANumberThatWillNotDoAndKeepsIt) {
  const int automatic = ThreadCount();
  QAction* item = ThreadsItem(form());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Threads...");

  // Refused twice, then 3: the box opens holding the setting, then what was typed.
  dialogs_.input_answers = {"0", "many", "3"};
  item->trigger();
  ASSERT_EQ(dialogs_.input_boxes.size(), 3u);
  EXPECT_EQ(dialogs_.input_boxes[0].default_text, "automatic");
  EXPECT_EQ(dialogs_.input_boxes[1].default_text, "0");
  EXPECT_EQ(dialogs_.input_boxes[2].default_text, "many");
  EXPECT_EQ(
      dialogs_.messages,
      (std::vector<std::string>{"Threads: give a number from 1 to 1024, or automatic; not 0",
                                "Threads: give a number from 1 to 1024, or automatic; not many"}));
  EXPECT_EQ(ThreadCount(), 3);
  EXPECT_EQ(QSettings().value("threads").toString(), "3");

  // Cancel keeps it; the next box holds it.
  dialogs_.input_boxes.clear();
  dialogs_.input_answers = {testing::ScriptedServices::kCancel};
  item->trigger();
  ASSERT_EQ(dialogs_.input_boxes.size(), 1u);
  EXPECT_EQ(dialogs_.input_boxes[0].default_text, "3");
  EXPECT_EQ(ThreadCount(), 3);

  // A window started later works with the kept count.
  form_.reset();
  SetThreadCount(9);
  form_ = std::make_unique<TForm1>(&dialogs_);
  EXPECT_EQ(ThreadCount(), 3);

  // Automatic goes back to the default count, in this window and the next.
  dialogs_.input_answers = {"automatic"};
  ThreadsItem(form())->trigger();
  EXPECT_EQ(ThreadCount(), automatic);
  EXPECT_EQ(QSettings().value("threads").toString(), "automatic");
  SetThreadCount(9);
  form_ = std::make_unique<TForm1>(&dialogs_);
  EXPECT_EQ(ThreadCount(), automatic);
}

TEST_F(ThreadMenu, AKeptValueThatWillNotDoIsTakenAsAutomatic) {
  const int automatic = ThreadCount();
  QSettings().setValue("threads", "5000");
  form_ = std::make_unique<TForm1>(&dialogs_);
  EXPECT_EQ(ThreadCount(), automatic);
  dialogs_.input_answers = {testing::ScriptedServices::kCancel};
  ThreadsItem(form())->trigger();
  ASSERT_EQ(dialogs_.input_boxes.size(), 1u);
  EXPECT_EQ(dialogs_.input_boxes[0].default_text, "automatic");
}

}  // namespace
}  // namespace aviedit
