/*
 * Drives a live TForm1 through the FormTest fixture and checks what a user would notice: control
 * geometry, menu items, window size, canvas pixels and message boxes. The dialogs are scripted
 * through dialogs_: a test queues answers before it calls a handler, and reads the recorded
 * messages afterwards, clearing them between steps where the counts matter. Commands that run as
 * background work need WaitUntilIdle before their results are read. Expected pixels come from
 * PatternFrame, whose number identifies the frame. Canvas() reads the image the window keeps,
 * where a video frame starts at y = 80, while Painted() renders the canvas widget, where the same
 * frame starts at y = 0.
 */
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <functional>

#include "app_fixture.h"
#include "commands/viewing/colour_key.h"
#include "formats/avi_reader.h"
#include "formats/bmp_picture.h"

namespace aviedit {
namespace {

using testing::FormTest;
using testing::PatternFrame;

using Form = FormTest;

// What the canvas paints in a rectangle, as a top-down picture.
FrameBuffer Painted(QWidget* canvas, QRect rect) {
  // The grab makes the widget paint itself, so this tests the paint path and not the stored image.
  // RGB888 fixes the layout at three bytes a pixel, which the offset 3 * x below relies on.
  const QImage image = canvas->grab(rect).toImage().convertToFormat(QImage::Format_RGB888);
  FrameBuffer out(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The row address is asked for on each line because QImage pads rows to a multiple of 4
      // bytes: 3 pixels take 9 bytes, but the next row starts at byte 12.
      const std::uint8_t* in = image.constScanLine(y) + 3 * x;
      // QImage has red first and FrameBuffer has blue first, so the outer bytes change places:
      // pure red, 255 0 0 in the image, is stored as 0 0 255.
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
  // This is the size before a video is opened. A 320 by 240 video later makes it 445 by 445, so
  // opening one can also narrow the window.
  EXPECT_EQ(OuterSize(), QSize(454, 402));
  EXPECT_EQ(form().Edit1->text(), "");
  EXPECT_EQ(form().Edit3->text(), "5");
  EXPECT_EQ(form().Edit4->text(), "1");
  EXPECT_EQ(form().Edit5->text(), "output.avi");
  // The field is disabled, so the name in it can't be typed over; Button3Click changes it together
  // with OutputFileName, and the two must agree from the start.
  EXPECT_FALSE(form().Edit5->isEnabled());
  EXPECT_EQ(state().OutputFileName, "output.avi");
  EXPECT_FALSE(state().FrameLoaded);
  EXPECT_EQ(form().ProgressBar1->minimum(), 0);
  EXPECT_EQ(form().ProgressBar1->maximum(), 100);
  EXPECT_EQ(form().ProgressBar1->value(), 0);

  // FrameLoaded is still false here, so the jump ends in a message. The handler finishes before it
  // returns, which is why no wait precedes the check.
  form().Button2Click();
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Please open a file!"});
}

TEST_F(Form, PlacesEveryControlWithItsTextAndTabOrder) {
  struct Control {
    const char* name;
    const char* kind;
    QRect geometry;
    // The progress bar's row has nullptr here. It matches none of the three casts in the loop
    // below, so the pointer isn't compared with anything.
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
    // An assertion and not an expectation, because the lines after it dereference the widget. One
    // missing control therefore ends the test and the remaining rows go unchecked.
    ASSERT_NE(widget, nullptr);
    // The class name must match exactly: a subclass that declares its own Q_OBJECT would report a
    // different name and fail, although the casts below would accept it.
    EXPECT_STREQ(widget->metaObject()->className(), c.kind);
    // The controls' own strip, outside the frame area that scrolls.
    EXPECT_EQ(widget->parentWidget(), form().controls());
    EXPECT_FALSE(form().scroll_area()->isAncestorOf(widget));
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
  // The focus chain is a ring that also passes through widgets outside the list, so those are
  // skipped and a name is recorded only at its first appearance. The limit of 100 steps ends the
  // walk if a listed name never turns up. Because the walk begins at Button1, the order is checked
  // relative to that button.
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
  // Fit, Actual size and Threads... have nullptr as well: choosing them must not emit
  // commandStarted.
  const char* handler;  // nullptr: an item that only opens its submenu, or "Hue"
};

// Submenus have rows of their own, since the total is compared with the number of items found in
// the menu bar. A row is looked up by its captions from the top, so "Recent files" can stand far
// from the other File rows. Adding a menu item without a row here fails the count.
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
    {{"Edit", "Undo"}, "Undo1", "Undo1Click"},
    {{"Edit", "Redo"}, "Redo1", "Redo1Click"},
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
    {{"File", "Recent files"}, "RecentFiles1", nullptr},
    {{"View"}, "View1", nullptr},
    {{"View", "Fit"}, "Fit1", nullptr},
    {{"View", "Actual size"}, "ActualSize1", nullptr},
    {{"Settings"}, "Settings1", nullptr},
    {{"Settings", "Threads..."}, "Threads1", nullptr},
};

// The action reached by following the captions from the menu bar.
QAction* FindItem(QMenuBar* bar, const QStringList& path) {
  // Each caption is searched for in the current level, whose list is then replaced by the submenu
  // of the match. For {"Edit", "Undo"} the first round finds Edit and takes its items, and the
  // second finds Undo among them. An item without a submenu leaves an empty list, so a longer path
  // ends in nullptr, as does an empty path.
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const QString& caption : path) {
    // Reset at each level; otherwise an unknown caption would leave the parent from the level
    // before, and the caller would get the wrong item instead of nullptr.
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
  // The spy is shared with the caller, so earlier emissions are dropped to make the count of one
  // refer to this call.
  started.clear();
  // invokeMethod returns false when no slot of this name exists. A failed ASSERT in this helper
  // leaves the helper only; the calling test goes on with its next item.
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
  // A std::function, because the lambda has to call itself for submenus and a lambda held by auto
  // can't name itself in its own initializer. Separators are walked over without being counted.
  std::function<void(const QList<QAction*>&)> count = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      items += a->isSeparator() ? 0 : 1;
      if (a->menu()) count(a->menu()->actions());
    }
  };
  count(bar->actions());
  // With a lookup for each row further down, an equal total means the menu has nothing besides the
  // table. It also needs Recent files to be empty at this point, since entries there would be
  // counted too.
  EXPECT_EQ(items, static_cast<int>(std::size(kMenu)));

  QSignalSpy started(&form(), &TForm1::commandStarted);
  for (const MenuItem& item : kMenu) {
    SCOPED_TRACE(item.name);
    QAction* action = FindItem(bar, item.path);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), item.name);
    // Recent files stays greyed until a file has been opened, Undo and Redo until there is
    // something to undo or redo.
    const std::string name = item.name;
    const bool greyed = name == "RecentFiles1" || name == "Undo1" || name == "Redo1";
    EXPECT_EQ(action->isEnabled(), !greyed);
    // A submenu shares its object name with the action that opens it. There is nothing to trigger
    // on such an item, so the loop moves on.
    if (action->menu()) {
      EXPECT_EQ(action->menu()->objectName(), item.name);
      continue;
    }
    if (item.handler && std::string(item.handler) == "ExitProgram1Click") continue;  // below
    // indexOfSlot wants a full signature, so "()" is appended, unlike the bare name invokeMethod
    // takes. Rows without a handler ask for "Hue1Click()", which must not exist.
    const std::string slot = std::string(item.handler ? item.handler : "Hue1Click") + "()";
    EXPECT_EQ(form().metaObject()->indexOfSlot(slot.c_str()) >= 0, item.handler != nullptr);

    // Chosen with every dialog cancelled, the item runs its handler and nothing else.
    started.clear();
    // Triggering a disabled action has no effect, so a greyed item must leave the spy empty even
    // though its row names a handler.
    action->trigger();
    ASSERT_TRUE(form().WaitUntilIdle());
    if (greyed) {
      EXPECT_EQ(started.size(), 0);
    } else if (item.handler) {
      ASSERT_EQ(started.size(), 1);
      EXPECT_EQ(started.at(0).at(0).toString(), item.handler);
    } else {
      EXPECT_EQ(started.size(), 0);
    }
    // Calling the slot bypasses the action's enabled state, so Undo1Click and Redo1Click are
    // started here although their menu items are greyed.
    if (item.handler) ExpectSlotRunsItsHandler(form(), started, item.handler);
  }
  // The buttons' slots likewise.
  for (const char* handler : {"Button1Click", "Button2Click", "Button3Click"}) {
    SCOPED_TRACE(handler);
    ExpectSlotRunsItsHandler(form(), started, handler);
  }

  QAction* exit = FindItem(bar, {"File", "Exit Program"});
  EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Left to the end because it closes the window the earlier checks need.
  exit->trigger();
  EXPECT_FALSE(form().isVisible());
}

TEST_F(Form, HueDoesNothingAtAll) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 2);
  Open("v.avi");
  // A copy taken before the item is chosen, so that the comparisons below are against the old
  // values and not against the live state.
  const AppState before = state();
  const QImage canvas = form().canvas()->image();
  const QString title = form().windowTitle();
  QSignalSpy started(&form(), &TForm1::commandStarted);

  FindItem(form().menuBar(), {"Effect", "with pictures/frames", "Hue"})->trigger();
  // Lets queued events run first; a command started with a delay would otherwise escape the
  // checks.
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
  // 320 by 240 lies below the limits at which the window grows with the frame, so it takes 445 by
  // 445.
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
  EXPECT_EQ(Painted(form().canvas(), {0, 0, 320, 240}), PatternFrame(320, 240, 0));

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
  // No open answer is queued at this point, which the scripted dialog treats as Cancel.
  EXPECT_EQ(state().InputFileName, Path("v.avi"));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, TakesTheSizeThatShowsTheWholeFrameBelowTheControls) {
  struct Case {
    int width, height;
    // The rows treat each axis by itself. A width of 445 or more gives width + 30, a smaller one
    // 445; a height of 375 or more gives height + 30, a smaller one 445. So 444 by 374 asks for
    // 445 by 445, one pixel more each way asks for 475 by 405, and 8 by 400 mixes both: 445 by
    // 430.
    QSize seed;  // the outer size the window had asked for, at least
  } cases[] = {
      {640, 480, {670, 510}}, {444, 374, {445, 445}}, {445, 375, {475, 405}},
      {8, 400, {445, 430}},   {32, 24, {445, 445}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The widths in the table differ, so naming the files by width gives each case its own file.
    const std::string name = std::to_string(c.width) + ".avi";
    // One frame, with the pattern numbered from 4, so the canvas checks below expect PatternFrame
    // number 4.
    testing::WritePatternVideo(Path(name), c.width, c.height, 1, 4);
    Open(name);
    // The geometry read below settles while events are processed; measured earlier, it could still
    // belong to the previous case.
    QApplication::processEvents();
    EXPECT_GE(OuterSize().width(), c.seed.width());
    EXPECT_GE(OuterSize().height(), c.seed.height());
    // The frame area holds the whole frame: no scroll bar, and the canvas shows its last row.
    const QWidget* viewport = form().scroll_area()->viewport();
    EXPECT_GE(viewport->width(), c.width);
    EXPECT_GE(viewport->height(), c.height);
    // A scroll bar whose maximum is 0 has nowhere to go, so this holds exactly when nothing of the
    // frame is cut off in that direction.
    EXPECT_EQ(form().scroll_area()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(form().scroll_area()->horizontalScrollBar()->maximum(), 0);
    // Below the controls, with the slider and the status line under it, inside the window.
    const QPoint frame_top = form().canvas()->mapTo(&form(), QPoint(0, 0));
    // These widgets have different parents, so their positions are mapped into the form's
    // coordinates before they are compared.
    EXPECT_GE(frame_top.y(), form().controls()->mapTo(&form(), QPoint(0, 80)).y());
    EXPECT_GE(form().slider()->mapTo(&form(), QPoint(0, 0)).y(), frame_top.y() + c.height);
    EXPECT_LE(
        form().status_line()->mapTo(&form(), QPoint(0, 0)).y() + form().status_line()->height(),
        form().height());
    EXPECT_EQ(Canvas(0, 80, c.width, c.height), PatternFrame(c.width, c.height, 4));
    EXPECT_EQ(Painted(form().canvas(), {0, 0, c.width, c.height}),
              PatternFrame(c.width, c.height, 4));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, ClearsTheCanvasBehindANewPicture) {
  testing::WritePatternVideo(Path("big.avi"), 64, 48, 1, 1);
  testing::WritePatternVideo(Path("small.avi"), 16, 8, 1, 2);
  Open("big.avi");
  Open("small.avi");
  EXPECT_EQ(form().canvas()->shown(), QRect(0, 80, 16, 8));
  EXPECT_EQ(Canvas(0, 80, 16, 8), PatternFrame(16, 8, 2));
  // What the big frame left beyond the small one is the window's colour again.
  const QColor window = form().canvas()->palette().color(QPalette::Window);
  // (20, 100) is (20, 20) in the frame once the offset of 80 is taken off: inside the old 64 by 48
  // picture and outside the new 16 by 8 one.
  const FrameBuffer rest = Canvas(20, 100, 1, 1);
  EXPECT_EQ(rest.pixel(0, 0)[2], window.red());
  EXPECT_EQ(rest.pixel(0, 0)[1], window.green());
  EXPECT_EQ(rest.pixel(0, 0)[0], window.blue());
  // Enlarges the widget so that (20, 20) lies inside it. A leftover of the big frame would then
  // show up in the painting.
  form().canvas()->resize(64, 48);
  const FrameBuffer painted = Painted(form().canvas(), {20, 20, 1, 1});
  EXPECT_EQ(painted.pixel(0, 0)[2], window.red());
}

TEST_F(Form, FitScalesTheFrameToTheAreaAndActualSizeUndoesIt) {
  testing::WritePatternVideo(Path("v.avi"), 64, 32, 1);
  Open("v.avi");
  QAction* fit = form().findChild<QAction*>("Fit1");
  QAction* actual = form().findChild<QAction*>("ActualSize1");
  ASSERT_NE(fit, nullptr);
  ASSERT_NE(actual, nullptr);
  EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
  EXPECT_EQ(actual->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_TRUE(actual->isChecked());
  fit->trigger();
  QApplication::processEvents();
  const QRect target = form().canvas()->Target();
  // Twice as wide as tall, as large as the area allows, and painted there.
  EXPECT_NEAR(target.width(), 2 * target.height(), 2);
  // At least one side must touch the edge of the canvas. Together with the ratio this means the
  // frame can't be drawn any larger.
  EXPECT_TRUE(target.width() == form().canvas()->width() ||
              target.height() == form().canvas()->height());
  EXPECT_GT(target.width(), 64);
  const FrameBuffer painted = Painted(form().canvas(), target);
  const FrameBuffer frame = PatternFrame(64, 32, 0);
  // The top-left pixel's colour, scaled smoothly, stays near it at the corner.
  for (int channel = 0; channel < 3; ++channel) {
    // Smooth scaling can blend a corner with its neighbours, so the colour may differ by up to 24
    // a channel. At actual size the comparison further down is exact.
    EXPECT_NEAR(painted.pixel(0, 0)[channel], frame.pixel(0, 0)[channel], 24);
  }
  actual->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form().canvas()->Target(), QRect(0, 0, 64, 32));
  EXPECT_EQ(Painted(form().canvas(), {0, 0, 64, 32}), frame);
}

TEST_F(Form, SliderKeysAndEnterMoveThroughTheVideo) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 60);
  Open("v.avi");
  QSlider* slider = form().slider();
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->maximum(), 59);
  // One position is kept in several places: the form's frame number, the slider, the Frame field
  // and the painted picture. Whichever way the position was changed, they all have to agree
  // afterwards.
  const auto shows = [&](int n) {
    EXPECT_EQ(form().shown_frame(), n);
    EXPECT_EQ(slider->value(), n);
    EXPECT_EQ(form().Edit4->text(), QString::number(n));
    EXPECT_EQ(Painted(form().canvas(), {0, 0, 8, 4}), PatternFrame(8, 4, n));
  };
  shows(0);
  EXPECT_TRUE(form().status_line()->text().startsWith("Frame 0 (of 0-59)   00:00:00.00   8x4"));
  EXPECT_TRUE(form().status_line()->text().endsWith("v.avi"));

  struct Step {
    Qt::Key key;
    // The steps build on one another, each starting from the frame the last one left. A page is 25
    // frames: 1, 26, 51, and then 59, because 76 lies past the end. Page up from 59 gives 34.
    // Right on frame 59 and Left on frame 0 stay where they are.
    int frame;
  } steps[] = {{Qt::Key_Right, 1},     {Qt::Key_Right, 2},     {Qt::Key_Left, 1},
               {Qt::Key_PageDown, 26}, {Qt::Key_PageDown, 51}, {Qt::Key_PageDown, 59},
               {Qt::Key_Right, 59},    {Qt::Key_PageUp, 34},   {Qt::Key_Home, 0},
               {Qt::Key_Left, 0},      {Qt::Key_End, 59}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frame);
    QTest::keyClick(form().canvas(), step.key);
    shows(step.frame);
  }
  // Frame 59 at 25 frames a second: 2 seconds and 9 frames.
  EXPECT_TRUE(form().status_line()->text().contains("00:00:02.09"));

  slider->setValue(7);
  shows(7);
  form().Edit4->setText("12");
  QTest::keyClick(form().Edit4, Qt::Key_Return);
  shows(12);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, SpacePlaysAtTheFilesRateAndStops) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 20);  // 25 frames a second
  Open("v.avi");
  QElapsedTimer clock;
  // Started before the key press, so the time measured covers the whole playback and a lower bound
  // on it is fair.
  clock.start();
  QTest::keyClick(form().canvas(), Qt::Key_Space);
  EXPECT_TRUE(form().playback().playing());
  // Every frame painted is the one the slider and the Frame field name.
  int last = 0;
  // The limit of 5 seconds keeps a playback that doesn't end from hanging the test; the check
  // after the loop then reports it.
  while (form().playback().playing() && clock.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const int n = form().shown_frame();
    // A slow machine may skip frames or find the same one twice, so the number is required not to
    // fall, rather than to rise by one.
    EXPECT_GE(n, last);
    last = n;
    EXPECT_EQ(form().slider()->value(), n);
    EXPECT_EQ(Painted(form().canvas(), {0, 0, 8, 4}), PatternFrame(8, 4, n));
  }
  EXPECT_FALSE(form().playback().playing());
  QApplication::processEvents();
  EXPECT_EQ(form().shown_frame(), 19);
  // 19 frames after the first at 25 a second: not sooner than 0.76 s.
  EXPECT_GE(clock.elapsed(), 740);

  // Space again starts over from the last frame; Space stops, and a key steps from there.
  QTest::keyClick(form().canvas(), Qt::Key_Space);
  EXPECT_TRUE(form().playback().playing());
  // At 40 ms a frame this is about 5 frames, well short of frame 19. A number below 19 afterwards
  // shows that playback went back to the beginning, and it leaves a next frame for the Right key
  // to step to.
  QTest::qWait(200);
  QTest::keyClick(form().canvas(), Qt::Key_Space);
  EXPECT_FALSE(form().playback().playing());
  QApplication::processEvents();
  const int stopped_at = form().shown_frame();
  EXPECT_LT(stopped_at, 19);
  // The frame it stopped on stays, painted and kept.
  EXPECT_EQ(Painted(form().canvas(), {0, 0, 8, 4}), PatternFrame(8, 4, stopped_at));
  EXPECT_EQ(Canvas(0, 80, 8, 4), PatternFrame(8, 4, stopped_at));
  QTest::keyClick(form().canvas(), Qt::Key_Right);
  EXPECT_EQ(form().shown_frame(), stopped_at + 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, OpensADroppedFileAndKeepsTheLastEightOpened) {
  // Each file holds one frame whose pattern number is the digit in its name, so the canvas tells
  // which file is open.
  for (int i = 0; i < 10; ++i) {
    testing::WritePatternVideo(Path(std::to_string(i) + ".avi"), 8, 4, 1, i);
  }
  // Dropped on the window, a file opens.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("3.avi")))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once, so the result can be read without running the event loop. The
  // enter event comes first, as in a real drag, where a window that refuses it gets no drop.
  QApplication::sendEvent(&form(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form(), &drop);
  EXPECT_EQ(state().InputFileName, Path("3.avi"));
  EXPECT_EQ(Canvas(0, 80, 8, 4), PatternFrame(8, 4, 3));
  EXPECT_TRUE(form().status_line()->text().endsWith("3.avi"));

  for (int i = 0; i < 10; ++i) Open(std::to_string(i) + ".avi");
  Open("3.avi");  // again: it moves to the top, once
  QStringList expected{QString::fromStdString(Path("3.avi"))};
  // Builds the order by hand: 3 first, then 9, 8, 7, 6, 5, 4, then 2, as 3 is already listed. That
  // makes eight, so 1 and 0 have fallen off.
  for (int i = 9; expected.size() < 8; --i) {
    if (i != 3) expected << QString::fromStdString(Path(std::to_string(i) + ".avi"));
  }
  EXPECT_EQ(form().RecentFiles(), expected);
  auto* recent = form().findChild<QMenu*>("RecentFiles1");
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->actions().size(), 8);
  // Chosen, an item opens its file; a new window finds the same list.
  recent->actions().at(2)->trigger();
  EXPECT_EQ(state().InputFileName, Path("8.avi"));
  QApplication::processEvents();
  // Built while the first window still exists, so the list must be stored outside the form by the
  // time a file has been opened, not when the form is destroyed.
  TForm1 other(&dialogs_);
  EXPECT_EQ(other.RecentFiles().first(), QString::fromStdString(Path("8.avi")));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form, AfterAnEffectInPlaceTheFrameShownIsTheNewOne) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 3);
  Open("v.avi");
  // Frame 1 and not 0, so that a window falling back to the first frame after the effect would be
  // noticed.
  form().ShowFrame(1);
  ASSERT_EQ(form().shown_frame(), 1);
  const FrameBuffer before = Painted(form().canvas(), {0, 0, 8, 4});
  // The first and last frame of the range, which covers the whole three-frame video and so the
  // frame on show.
  dialogs_.input_answers = {"0", "2"};
  form().Gray1Click();
  ASSERT_TRUE(form().WaitUntilIdle());
  QApplication::processEvents();
  // The expected picture is read from the changed file itself, so the test doesn't depend on how
  // the effect computes its colours.
  AviReader video(Path("v.avi"));
  const FrameBuffer now = video.ReadFrame(1);
  // Without this, an effect that changed nothing would pass the final comparison too.
  EXPECT_NE(now, before);
  EXPECT_EQ(form().shown_frame(), 1);
  EXPECT_EQ(Painted(form().canvas(), {0, 0, 8, 4}), now);
}

TEST_F(Form, TheClosingMessageNamesTheOutputAndAStopSaysWhatBecameOfIt) {
  testing::WritePatternVideo(Path("v.avi"), 8, 4, 3);
  Open("v.avi");
  dialogs_.input_answers = {"0", "2"};
  form().Gray1Click();
  ASSERT_TRUE(form().WaitUntilIdle());
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Kesz!\n" + Path("v.avi")});

  // An empty range: a box says that nothing changed before the closing one.
  dialogs_.messages.clear();
  // The range ends before it starts. The command still runs to its closing message, so two
  // messages are expected, in this order.
  dialogs_.input_answers = {"2", "1"};
  form().Gray1Click();
  ASSERT_TRUE(form().WaitUntilIdle());
  EXPECT_EQ(dialogs_.messages,
            (std::vector<std::string>{
                "Nothing was changed: the range from frame 2 to 1 is empty: " + Path("v.avi"),
                "Kesz!\n" + Path("v.avi")}));

  dialogs_.messages.clear();
  dialogs_.input_answers = {"8", "4"};
  form().Resizing1Click();
  ASSERT_TRUE(form().WaitUntilIdle());
  // Resizing writes to the output file, so its message names output.avi, while the in-place effect
  // above names the opened video.
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Kesz\n" + Path("output.avi")});
  EXPECT_EQ(form().ProgressBar1->value(), 0);
}

TEST_F(Form, NoTrapsInTheBoxesAndHonestMessages) {
  // "Resizing" with nothing open says so, as the other commands do.
  form().Resizing1Click();
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Please open a file!"});
  // The check for an open video comes before the first question, so no input box may have
  // appeared.
  EXPECT_TRUE(dialogs_.input_boxes.empty());

  // Cancel in the width box ends the command; nothing is written.
  testing::WritePatternVideo(Path("v.avi"), 12, 4, 2);
  Open("v.avi");
  dialogs_.messages.clear();
  dialogs_.input_answers = {"14", testing::ScriptedServices::kCancel};
  form().Resizing1Click();
  ASSERT_TRUE(form().WaitUntilIdle());
  // 14 is refused because 14 = 3 * 4 + 2, and the width is asked for again; the second box gets
  // the Cancel. That makes two boxes but one message, as cancelling adds none.
  EXPECT_EQ(dialogs_.input_boxes.size(), 2u);
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{"Szelesseg: the width must be a multiple of 4, not 14"});
  EXPECT_FALSE(std::filesystem::exists(Path("output.avi")));
  EXPECT_FALSE(form().jobs().busy());

  // A file that is no AVI is named; the title keeps only printable characters.
  testing::WriteAll(Path("text.avi"),
                    {'R', 0x01, 'F', 0xff, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'});
  dialogs_.messages.clear();
  Open("text.avi");
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Nem Avi file!\n" + Path("text.avi")});
  for (const QChar c : form().windowTitle())
    EXPECT_TRUE(c.isPrint()) << static_cast<int>(c.unicode());
  // The title follows the first bytes of the file even when the open fails: a video gives "RIFF",
  // and here the leading R must survive while the byte 0x01 is filtered out.
  EXPECT_TRUE(form().windowTitle().startsWith("R"));

  // Every other command names it too, whichever of its files it is.
  const std::pair<void (TForm1::*)(), std::vector<std::string>> commands[] = {
      {&TForm1::N2files1files1Click, {"text.avi", "v.avi"}},
      {&TForm1::N2files1files1Click, {"v.avi", "text.avi"}},
      {&TForm1::Blending1Click, {"text.avi"}},  // the second video; its work opens both
  };
  // v.avi is still the opened video, since the failed open above didn't replace it. That is why
  // the blending row lists just the second file.
  for (const auto& [command, files] : commands) {
    SCOPED_TRACE(files.front() + ", " + files.back());
    dialogs_.messages.clear();
    // Answers are appended and the queue isn't cleared between rounds, so each command is expected
    // to use up the files in its row. input_answers is assigned anew instead, which drops an
    // unused length.
    for (const std::string& file : files) dialogs_.open_answers.push_back(Path(file));
    dialogs_.input_answers = {"1"};  // a transition's length
    (form().*command)();
    ASSERT_TRUE(form().WaitUntilIdle());
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Nem Avi file!\n" + Path("text.avi")});
  }
}

TEST_F(Form, NeverGrowsBeyondTheScreenAndScrollsInstead) {
  const QRect screen = form().screen()->availableGeometry();
  // Sizes are derived from the screen in use, so the frame exceeds it in both directions on
  // whatever display runs the test.
  const int w = screen.width() + 200;
  const int h = screen.height() + 100;
  testing::WritePatternVideo(Path("big.avi"), w, h, 1);
  Open("big.avi");
  QApplication::processEvents();
  EXPECT_LE(OuterSize().width(), screen.width());
  EXPECT_LE(OuterSize().height(), screen.height());
  EXPECT_TRUE(screen.contains(form().frameGeometry()));
  // A maximum above 0 means there is something to scroll to; both directions are needed because
  // the frame is too large both ways.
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
  // Copied while the good video is open, so the checks after each failure compare with values that
  // a failed open can't have altered.
  const AppState good = state();
  testing::WriteAll(Path("text.avi"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'v', 'i', '!', '!'});
  std::vector<std::uint8_t> cut = testing::ReadAll(Path("good.avi"));
  cut.resize(200);  // inside the header list: nothing to salvage
  testing::WriteAll(Path("cut.avi"), cut);

  // Three ways to fail: wrong contents, a truncated header and no file at all. missing.avi must
  // stay last, because the check after the loop expects its message.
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
    // Goes back to frame 0, which the next round expects to find on the canvas after its own
    // failed open.
    form().Edit4->setText("0");
    form().Button2Click();
  }
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests for a prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(dialogs_.messages.at(0).rfind("File not found", 0), 0u);
  Open("text.avi");
  EXPECT_EQ(dialogs_.messages.back(), "Nem Avi file!\n" + Path("text.avi"));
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
  // The count stays at the one earlier error, so the second jump went through without a message.
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(Canvas(0, 80, 8, 4), PatternFrame(8, 4, 1));
}

TEST_F(Form, OutputFilenameSetsEdit5AndTheOutputName) {
  // Taken in order by the two clicks below: a chosen name first, then nullopt, which stands for
  // Cancel.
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
  // The other three frames are patterns, so a command that took a frame other than number 3 would
  // produce a visibly different picture.
  testing::WriteVideo(
      Path("v.avi"), {PatternFrame(8, 4, 1), PatternFrame(8, 4, 2), PatternFrame(8, 4, 3), frame3});
  const FrameBuffer picture = PatternFrame(8, 4, 6);
  // No dialog answer is queued for this picture: the command finds it by its fixed name, so the
  // file has to exist before the menu item is triggered.
  testing::WriteAll(Path("352288.bmp"), testing::BmpBytes(picture));
  dialogs_.open_answers.push_back(Path("v.avi"));
  // The key is blue given as red, green, blue, whereas FrameBuffer stores blue first; the same
  // blue is 255, 0, 0 in the FlatFrame call above.
  dialogs_.colour_answers.push_back({0, 0, 255});

  FindItem(form().menuBar(), {"File", "Teszt"})->trigger();
  ASSERT_TRUE(form().WaitUntilIdle());

  FrameBuffer expected = picture;
  // Pixels of the key colour let the picture through and others cover it. With a blue frame, just
  // the red pixel at (2, 1) is laid over the picture.
  std::copy_n(frame3.pixel(2, 1), 3, expected.pixel(2, 1));
  EXPECT_EQ(ReadBmpPicture(Path("out.bmp")).pixels, expected);
  // This command draws at y = 50, not at 80 where opened videos start.
  EXPECT_EQ(Canvas(0, 50, 8, 4), expected);
  EXPECT_TRUE(dialogs_.messages.empty());
  // The video was read for the test picture without becoming the opened one.
  EXPECT_FALSE(state().FrameLoaded);
}

}  // namespace
}  // namespace aviedit
