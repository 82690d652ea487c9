/*
 * Drives the window's real Qt dialogs and checks what its services return after OK and after
 * Cancel. A service call blocks while its dialog is open, so a test first schedules an answer with
 * AnswerNext and then makes the call; the answer runs inside the dialog's own event loop. Several
 * tests open the same dialog repeatedly on one form, because what it remembers between openings is
 * what they check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "app/Unit1.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

// Answers the next modal box or dialog that opens: `answer` gets it once it is shown.
template <typename Dialog>
void AnswerNext(std::function<void(Dialog*)> answer) {
  // The timer outlives this function, so the callback holds the pointer and the answer by value.
  // It polls every 5 ms until a modal widget is active.
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Stopped before the answer runs, so one call answers one dialog; deleteLater puts off the
    // deletion until the timer's own signal has been handled.
    timer->stop();
    timer->deleteLater();
    auto* dialog = qobject_cast<Dialog*>(modal);
    ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
    answer(dialog);
  });
  timer->start();
}

void Reject(QDialog* dialog) { dialog->reject(); }

// The window's own dialogs, without a test double in their place.
class QtDialogs : public ::testing::Test {
 protected:
  QtDialogs() {
    form_.show();
    QApplication::processEvents();
  }
  WindowServices& services() { return form_.services(); }
  TForm1 form_;
};

TEST_F(QtDialogs, InputBoxGivesTheEditedTextOnOkAndTheDefaultOnCancel) {
  AnswerNext<QInputDialog>([](QInputDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Hossz");
    EXPECT_EQ(box->labelText(), "Masodperc");
    EXPECT_EQ(box->textValue(), "75");
    box->setTextValue("12");
    box->accept();
  });
  EXPECT_EQ(services().InputBox("Hossz", "Masodperc", "75"), "12");

  AnswerNext<QInputDialog>([](QInputDialog* box) {
    box->setTextValue("99");
    box->reject();
  });
  // Cancel gives back the default passed in, not the 99 typed into the box.
  EXPECT_EQ(services().InputBox("Hossz", "Masodperc", "75"), "75");
}

TEST_F(QtDialogs, ColourDialogStartsBlackAndKeepsItsColourOnCancel) {
  AnswerNext<QColorDialog>(Reject);
  EXPECT_EQ(services().RunColorDialog(), (Rgb{0, 0, 0}));

  AnswerNext<QColorDialog>([](QColorDialog* dialog) {
    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->accept();
  });
  EXPECT_EQ(services().RunColorDialog(), (Rgb{10, 20, 30}));

  // The accepted colour must show up at the next opening, and a colour picked before Cancel must
  // not replace it.
  AnswerNext<QColorDialog>([](QColorDialog* dialog) {
    EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
    dialog->setCurrentColor(QColor(200, 0, 0));
    dialog->reject();
  });
  EXPECT_EQ(services().RunColorDialog(), (Rgb{10, 20, 30}));
}

TEST_F(QtDialogs, FontDialogStartsWithTheWindowFontAndKeepsItOnCancel) {
  // Asking for the base class QDialog is enough here, since the cast accepts any class derived
  // from it.
  AnswerNext<QDialog>(Reject);
  const Font first = services().RunFontDialog();
  EXPECT_EQ(first.family, "MS Sans Serif");
  EXPECT_EQ(first.point_size, 8);
  EXPECT_EQ(first.colour, (Rgb{0, 0, 0}));

  AnswerNext<QDialog>([](QDialog* dialog) { dialog->accept(); });
  const Font chosen = services().RunFontDialog();
  // The family need only be non-empty, while the size of 8 must come through the dialog unchanged.
  EXPECT_FALSE(chosen.family.empty());
  EXPECT_EQ(chosen.point_size, 8);
  // OK on what the dialog first shows keeps the text upright and plain, as the command
  // line's default font is.
  EXPECT_FALSE(chosen.italic);
  EXPECT_FALSE(chosen.bold);
  EXPECT_FALSE(chosen.underline);
  EXPECT_FALSE(chosen.strike_out);
}

TEST_F(QtDialogs, FileDialogsCancelledGiveNothing) {
  AnswerNext<QFileDialog>(Reject);
  EXPECT_EQ(services().RunOpenDialog(), std::nullopt);
  AnswerNext<QFileDialog>(Reject);
  EXPECT_EQ(services().RunSaveDialog(), std::nullopt);
  AnswerNext<QFileDialog>(Reject);
  form_.Button3Click();  // "Output filename" cancelled: the name stays
  EXPECT_EQ(form_.Edit5->text(), "output.avi");
  EXPECT_EQ(form_.state().OutputFileName, "output.avi");
}

TEST_F(QtDialogs, OpenDialogKeepsTheLastName) {
  // The answers below capture `dir` by reference, which holds because they run during the
  // RunOpenDialog calls, while it is still in scope.
  testing::TempDir dir;
  testing::WritePatternVideo(dir / "v.avi", 8, 4, 1);
  AnswerNext<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(dir / "v.avi"));
    // QFileDialog makes accept() protected, so it is called through QDialog, where it is public.
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(services().RunOpenDialog(), dir / "v.avi");
  AnswerNext<QFileDialog>([&](QFileDialog* dialog) {
    // Checked before at(0), which needs a non-empty list. This answer selects nothing itself, so
    // the name found must come from the first opening.
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(dialog->selectedFiles().at(0).toStdString(), dir / "v.avi");
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(services().RunOpenDialog(), dir / "v.avi");
}

TEST_F(QtDialogs, MessageBoxShowsTheText) {
  AnswerNext<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), "Kesz");
    box->accept();
  });
  services().ShowMessage("Kesz");
}

}  // namespace
}  // namespace aviedit
