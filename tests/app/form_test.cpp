#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <functional>

#include "app_fixture.h"
#include "commands/viewing/colour_key.h"
#include "formats/bmp_picture.h"

namespace aviedit {
namespace {

using testing::FormTest;
using testing::PatternFrame;

using Form = FormTest;

// What the canvas paints in a rectangle, as a top-down picture.
FrameBuffer Painted(QWidget* canvas, QRect rect) {
  const QImage image = canvas->grab(rect).toImage().convertToFormat(QImage::Format_RGB888);
  FrameBuffer out(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint8_t* in = image.constScanLine(y) + 3 * x;
      out.pixel(x, y)[0] = in[2];
      out.pixel(x, y)[1] = in[1];
      out.pixel(x, y)[2] = in[0];
    }
  }
  return out;
}

TEST_F(Form, StartsWithItsTitlePlaceAndDefaults) {
  EXPECT_EQ(form().windowTitle(), "Avi file information");
  EXPECT_EQ(form().frameGeometry().topLeft(), QPoint(190, 116));
  EXPECT_EQ(OuterSize(), QSize(454, 402));
  EXPECT_EQ(form().Edit1->text(), "");
  EXPECT_EQ(form().Edit3->text(), "5");
  EXPECT_EQ(form().Edit4->text(), "1");
  EXPECT_EQ(form().Edit5->text(), "output.avi");
  EXPECT_FALSE(form().Edit5->isEnabled());
  EXPECT_EQ(state().OutputFileName, "output.avi");
  EXPECT_FALSE(state().FrameLoaded);
  EXPECT_EQ(form().ProgressBar1->minimum(), 0);
  EXPECT_EQ(form().ProgressBar1->maximum(), 100);
  EXPECT_EQ(form().ProgressBar1->value(), 0);

  form().Button2Click();
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Please open a file!"});
}

TEST_F(Form, PlacesEveryControlWithItsTextAndTabOrder) {
  struct Control {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* text;
  } controls[] = {
      {"Label1", "QLabel", {224, 0, 64, 13}, "Output length"},
      {"Label2", "QLabel", {312, 0, 29, 13}, "Frame"},
      {"Edit1", "QLineEdit", {8, 16, 153, 21}, ""},
      {"Button1", "QPushButton", {168, 16, 81, 25}, "Filenyit"},
      {"Edit3", "QLineEdit", {256, 16, 33, 21}, "5"},
      {"Edit4", "QLineEdit", {304, 16, 41, 21}, "1"},
      {"Button2", "QPushButton", {352, 16, 81, 25}, "Jump to frame"},
      {"Edit5", "QLineEdit", {8, 48, 153, 21}, "output.avi"},
      {"Button3", "QPushButton", {168, 48, 81, 25}, "Output filename"},
      {"ProgressBar1", "QProgressBar", {256, 56, 177, 17}, nullptr},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    auto* widget = form().findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), c.kind);
    // Client coordinates: the canvas is the client area below the menu bar.
    EXPECT_EQ(widget->parentWidget(), form().canvas());
    EXPECT_EQ(widget->geometry(), c.geometry);
    EXPECT_TRUE(widget->isVisible());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), c.text);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      EXPECT_EQ(edit->text(), c.text);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), c.text);
    }
  }

  const QStringList tab_order{"Button1", "Edit1",   "ProgressBar1", "Edit3",
                              "Edit4",   "Button2", "Edit5",        "Button3"};
  QStringList seen;
  QWidget* w = form().Button1;
  for (int i = 0; i < 100 && seen.size() < tab_order.size(); ++i, w = w->nextInFocusChain()) {
    if (tab_order.contains(w->objectName()) && !seen.contains(w->objectName())) {
      seen << w->objectName();
    }
  }
  EXPECT_EQ(seen, tab_order);
}

// Every item of the menu: its path of captions, its name and its handler.
struct MenuItem {
  QStringList path;
  const char* name;
  const char* handler;  // nullptr: an item that only opens its submenu, or "Hue"
};

const MenuItem kMenu[] = {
    {{"File"}, "File1", nullptr},
    {{"File", "Exit Program"}, "ExitProgram1", "ExitProgram1Click"},
    {{"File", "Teszt"}, "Teszt1", "Teszt1Click"},
    {{"Edit"}, "Edit2", nullptr},
    {{"Edit", "2 Files -> 1 File"}, "N2files1files1", "N2files1files1Click"},
    {{"Edit", "1 File -> 2 Files"}, "N1File2Files1", "N1File2Files1Click"},
    {{"Edit", "Kép"}, "Kp1", nullptr},
    {{"Edit", "Kép", "Linear Filtering"}, "LinearFiltering1", "LinearFiltering1Click"},
    {{"Edit", "Kép", "Edge Detect"}, "Sharpe1", "Sharpe1Click"},
    {{"Edit", "Kép", "Gray picture"}, "Graypicture1", "Graypicture1Click"},
    {{"Edit", "Kép", "Rotate Picture"}, "RotatePicture1", "RotatePicture1Click"},
    {{"Edit", "Kép", "Add hue"}, "Addhue1", "Addhue1Click"},
    {{"Edit", "Videó"}, "Vide1", nullptr},
    {{"Edit", "Videó", "Blend 2 pictures"}, "Blend2pictures1", "Blend2pictures1Click"},
    {{"Edit", "Videó", "Resizing"}, "Resizing1", "Resizing1Click"},
    {{"Effect"}, "Effect1", nullptr},
    {{"Effect", "with in 2 videos"}, "within2videos1", nullptr},
    {{"Effect", "with in 2 videos", "Blending"}, "Blending1", "Blending1Click"},
    {{"Effect", "with in 2 videos", "Circle"}, "Kocksods1", "Kocksods1Click"},
    {{"Effect", "with in 2 videos", "Veletlen"}, "Veletlen1", "Veletlen1Click"},
    {{"Effect", "with in 2 videos", "Oldalrol"}, "Sztnyils1", "Sztnyils1Click"},
    {{"Effect", "with in 2 videos", "Középről"}, "Kzprl1", "Kzprl1Click"},
    {{"Effect", "with in 2 videos", "Circle 2"}, "Circle21", "Circle21Click"},
    {{"Effect", "with pictures/frames"}, "withpicturesframes1", nullptr},
    {{"Effect", "with pictures/frames", "Edge detect"}, "Edgedetect1", "Edgedetect1Click"},
    {{"Effect", "with pictures/frames", "Linear Filter"}, "LinearFilter1", "LinearFilter1Click"},
    {{"Effect", "with pictures/frames", "Hue"}, "Hue1", nullptr},
    {{"Effect", "with pictures/frames", "Gray"}, "Gray1", "Gray1Click"},
    {{"Effect", "with pictures/frames", "Rotate"}, "Rotate1", "Rotate1Click"},
    {{"Effect", "Felirat - Kisérlet"}, "FeliratKisrlet1", nullptr},
    {{"Effect", "Felirat - Kisérlet", "Egy feliat felillesztése"},
     "Egyfeliatfelillesztse1",
     "Egyfeliatfelillesztse1Click"},
    {{"Effect", "Felirat - Kisérlet", "Sub file alá illesztése"},
     "Subfilealillesztse1",
     "Subfilealillesztse1Click"},
};

// The action reached by following the captions from the menu bar.
QAction* FindItem(QMenuBar* bar, const QStringList& path) {
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const QString& caption : path) {
    found = nullptr;
    for (QAction* a : actions) {
      if (a->text() == caption) found = a;
    }
    if (!found) return nullptr;
    actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
  }
  return found;
}

// Called by its name, the slot of a handler runs that handler, as its menu item does.
void ExpectSlotRunsItsHandler(TForm1& form, QSignalSpy& started, const char* handler) {
  started.clear();
  ASSERT_TRUE(QMetaObject::invokeMethod(&form, handler));
  ASSERT_TRUE(form.WaitUntilIdle());
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started.at(0).at(0).toString(), handler);
}

TEST_F(Form, HasTheWholeMenuWithEveryHandler) {
  QMenuBar* bar = form().menuBar();
  EXPECT_EQ(bar->objectName(), "MainMenu1");
  // No item beyond the table.
  int items = 0;
  std::function<void(const QList<QAction*>&)> count = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      items += a->isSeparator() ? 0 : 1;
      if (a->menu()) count(a->menu()->actions());
    }
  };
  count(bar->actions());
  EXPECT_EQ(items, static_cast<int>(std::size(kMenu)));

  QSignalSpy started(&form(), &TForm1::commandStarted);
  for (const MenuItem& item : kMenu) {
    SCOPED_TRACE(item.name);
    QAction* action = FindItem(bar, item.path);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), item.name);
    EXPECT_TRUE(action->isEnabled());
    if (action->menu()) {
      EXPECT_EQ(action->menu()->objectName(), item.name);
      continue;
    }
    if (item.handler && std::string(item.handler) == "ExitProgram1Click") continue;  // below
    const std::string slot = std::string(item.handler ? item.handler : "Hue1Click") + "()";
    EXPECT_EQ(form().metaObject()->indexOfSlot(slot.c_str()) >= 0, item.handler != nullptr);

    // Chosen with every dialog cancelled, the item runs its handler and nothing else.
    started.clear();
    action->trigger();
    ASSERT_TRUE(form().WaitUntilIdle());
    if (item.handler) {
      ASSERT_EQ(started.size(), 1);
      EXPECT_EQ(started.at(0).at(0).toString(), item.handler);
    } else {
      EXPECT_EQ(started.size(), 0);
    }
    if (item.handler) ExpectSlotRunsItsHandler(form(), started, item.handler);
  }
  // The buttons' slots likewise.
  for (const char* handler : {"Button1Click", "Button2Click", "Button3Click"}) {
    SCOPED_TRACE(handler);
    ExpectSlotRunsItsHandler(form(), started, handler);
  }

  QAction* exit = FindItem(bar, {"File", "Exit Program"});
  EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  exit->trigger();
  EXPECT_FALSE(form().isVisible());
}

TEST_F(Form, HueDoesNothingAtAll) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 2);
  Open("v.avi");
  const AppState before = state();
  const QImage canvas = form().canvas()->image();
  const QString title = form().windowTitle();
  QSignalSpy started(&form(), &TForm1::commandStarted);

  FindItem(form().menuBar(), {"Effect", "with pictures/frames", "Hue"})->trigger();
  QApplication::processEvents();

  EXPECT_EQ(started.size(), 0);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(state().InputFileName, before.InputFileName);
  EXPECT_EQ(state().CurrentHeader, before.CurrentHeader);
  EXPECT_TRUE(state().FrameLoaded);
  EXPECT_EQ(form().canvas()->image(), canvas);
  EXPECT_EQ(form().windowTitle(), title);
}

TEST_F(Form, OpensAVideoAndJumpsToFrames) {
  testing::WritePatternVideo(Path("v.avi"), 320, 240, 3);
  Open("v.avi");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(OuterSize(), QSize(445, 445));
  EXPECT_EQ(form().windowTitle(), "RIFF");
  EXPECT_EQ(form().Edit1->text().toStdString(), Path("v.avi"));
  EXPECT_EQ(state().InputFileName, Path("v.avi"));
  EXPECT_TRUE(state().FrameLoaded);
  EXPECT_EQ(state().CurrentHeader.biWidth, 320);
  EXPECT_EQ(state().CurrentHeader.biHeight, 240);
  // Frame 0 in its true colours, its top-left pixel at (0, 80).
  EXPECT_EQ(Canvas(0, 80, 320, 240), PatternFrame(320, 240, 0));
  // The window paints it again whenever asked, from what it keeps.
  EXPECT_EQ(Painted(form().canvas(), {0, 80, 320, 240}), PatternFrame(320, 240, 0));

  form().Edit4->setText("1");
  form().Button2Click();
  EXPECT_EQ(Canvas(0, 80, 320, 240), PatternFrame(320, 240, 1));
  form().Edit4->setText("0");
  form().Button2Click();
  EXPECT_EQ(Canvas(0, 80, 320, 240), PatternFrame(320, 240, 0));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(OuterSize(), QSize(445, 445));

  // A cancelled open dialog changes nothing.
  form().Button1Click();
  EXPECT_EQ(state().InputFileName, Path("v.avi"));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, TakesTheSizeOfThePictureAboveTheThresholds) {
  struct Case {
    int width, height;
    QSize outer;
  } cases[] = {
      {640, 480, {670, 510}},
      {444, 374, {445, 445}},
      {445, 375, {475, 405}},
      {8, 400, {445, 430}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::string name = std::to_string(c.width) + ".avi";
    testing::WritePatternVideo(Path(name), c.width, c.height, 1, 4);
    Open(name);
    QApplication::processEvents();
    EXPECT_EQ(OuterSize(), c.outer);
    EXPECT_EQ(Canvas(0, 80, c.width, c.height), PatternFrame(c.width, c.height, 4));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, NeverGrowsBeyondTheScreenAndScrollsInstead) {
  const QRect screen = form().screen()->availableGeometry();
  const int w = screen.width() + 200;
  const int h = screen.height() + 100;
  testing::WritePatternVideo(Path("big.avi"), w, h, 1);
  Open("big.avi");
  QApplication::processEvents();
  EXPECT_LE(OuterSize().width(), screen.width());
  EXPECT_LE(OuterSize().height(), screen.height());
  EXPECT_TRUE(screen.contains(form().frameGeometry()));
  EXPECT_GT(form().scroll_area()->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(form().scroll_area()->verticalScrollBar()->maximum(), 0);
  // What lies beyond the window is drawn all the same.
  EXPECT_EQ(Canvas(w - 4, 80 + h - 4, 4, 4).bytes()[0], PatternFrame(w, h).pixel(w - 4, h - 4)[0]);

  // A small video next: the window shrinks and forgets what it no longer covers.
  testing::WritePatternVideo(Path("small.avi"), 32, 24, 1, 3);
  Open("small.avi");
  QApplication::processEvents();
  EXPECT_EQ(OuterSize(), QSize(445, 445));
  EXPECT_EQ(form().scroll_area()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(form().scroll_area()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(Canvas(0, 80, 32, 24), PatternFrame(32, 24, 3));
  // The big frame's rest beyond the window is gone.
  EXPECT_LE(form().canvas()->image().width(), 445);
  EXPECT_LE(form().canvas()->image().height(), 445);
}

TEST_F(Form, AFailedOpenLeavesTheOpenedVideo) {
  testing::WritePatternVideo(Path("good.avi"), 320, 240, 2);
  Open("good.avi");
  const AppState good = state();
  testing::WriteAll(Path("text.avi"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'v', 'i', '!', '!'});
  std::vector<std::uint8_t> cut = testing::ReadAll(Path("good.avi"));
  cut.resize(200);  // inside the header list: nothing to salvage
  testing::WriteAll(Path("cut.avi"), cut);

  for (const char* bad : {"text.avi", "cut.avi", "missing.avi"}) {
    SCOPED_TRACE(bad);
    dialogs_.messages.clear();
    Open(bad);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(state().InputFileName, good.InputFileName);
    EXPECT_EQ(form().Edit1->text().toStdString(), good.InputFileName);
    EXPECT_EQ(state().CurrentHeader, good.CurrentHeader);
    EXPECT_TRUE(state().FrameLoaded);
    EXPECT_EQ(Canvas(0, 80, 320, 240), PatternFrame(320, 240, 0));
    // "Jump to frame" still works on the good video.
    form().Edit4->setText("1");
    form().Button2Click();
    EXPECT_EQ(Canvas(0, 80, 320, 240), PatternFrame(320, 240, 1));
    form().Edit4->setText("0");
    form().Button2Click();
  }
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages.at(0).rfind("File not found", 0), 0u);
  Open("text.avi");
  EXPECT_EQ(dialogs_.messages.back(), "Nem Avi file!");
}

TEST_F(Form, JumpToFrameShowsTheNumberError) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 2);
  Open("v.avi");
  form().Edit4->setText("abc");
  form().Button2Click();
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"'abc' is not a valid integer value"});
  // A box closed does not make the window forget the video.
  form().Edit4->setText("1");
  form().Button2Click();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(Canvas(0, 80, 8, 4), PatternFrame(8, 4, 1));
}

TEST_F(Form, OutputFilenameSetsEdit5AndTheOutputName) {
  dialogs_.save_answers = {std::string("chosen.avi"), std::nullopt};
  form().Button3Click();
  EXPECT_EQ(form().Edit5->text(), "chosen.avi");
  EXPECT_EQ(state().OutputFileName, "chosen.avi");
  form().Button3Click();  // cancelled: the name stays
  EXPECT_EQ(form().Edit5->text(), "chosen.avi");
  EXPECT_EQ(state().OutputFileName, "chosen.avi");
}

TEST_F(Form, ColourKeyTestWritesOutBmpAndPaintsItBelowTheFirstControls) {
  FrameBuffer frame3 = testing::FlatFrame(8, 4, 255, 0, 0);  // blue
  frame3.pixel(2, 1)[0] = 0;
  frame3.pixel(2, 1)[2] = 255;  // one red pixel
  testing::WriteVideo(
      Path("v.avi"), {PatternFrame(8, 4, 1), PatternFrame(8, 4, 2), PatternFrame(8, 4, 3), frame3});
  const FrameBuffer picture = PatternFrame(8, 4, 6);
  testing::WriteAll(Path("352288.bmp"), testing::BmpBytes(picture));
  dialogs_.open_answers.push_back(Path("v.avi"));
  dialogs_.colour_answers.push_back({0, 0, 255});

  FindItem(form().menuBar(), {"File", "Teszt"})->trigger();
  ASSERT_TRUE(form().WaitUntilIdle());

  FrameBuffer expected = picture;
  std::copy_n(frame3.pixel(2, 1), 3, expected.pixel(2, 1));
  EXPECT_EQ(ReadBmpPicture(Path("out.bmp")).pixels, expected);
  EXPECT_EQ(Canvas(0, 50, 8, 4), expected);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_FALSE(state().FrameLoaded);
}

}  // namespace
}  // namespace aviedit
