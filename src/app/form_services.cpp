/*
 * Puts a command flow's questions to the user and passes its requests on to the window. The dialog
 * methods of the class hand over to `dialogs_` when one was given; otherwise they run a modal Qt
 * dialog owned by the form and return once it closes. The last file names, colour and font chosen
 * are kept as members, so the next dialog of that kind starts from them. Title, edit fields,
 * progress and canvas go to the form's own widgets even when `dialogs_` is set, so these calls
 * belong on the window's thread.
 */
#include "app/form_services.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/Unit1.h"
#include "drawing/image_surface.h"

namespace aviedit {
namespace {

// Reads the string as UTF-8, the encoding toStdString() writes on the way back, so accented
// captions and paths survive both ways.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The family's style with the font's weight (bold or not) and slant (italic or oblique
// both count as slanted); empty when it has none such. Of the styles that match, the one
// nearest the normal (or bold) weight, and of those the plainest name ("Book" before
// "Condensed").
QString MatchingStyle(const QString& family, const Font& font) {
  const int wanted_weight = font.bold ? QFont::Bold : QFont::Normal;
  QString best;
  int best_distance = 0;
  for (const QString& style : QFontDatabase::styles(family)) {
    // The size plays no part here: just the slant and weight of the face are compared.
    const QFont face = QFontDatabase::font(family, style, 8);
    const bool slanted = face.style() != QFont::StyleNormal;
    const bool bold = face.weight() >= QFont::DemiBold;
    if (slanted != font.italic || bold != font.bold) continue;
    // With bold wanted (700), DemiBold (600) is 100 away and Black (900) is 200, so DemiBold wins.
    // With normal wanted (400), Light and Medium are both 100 away and the shorter name, "Light",
    // is taken.
    const int distance = std::abs(face.weight() - wanted_weight);
    // The first match has to be let in by the isEmpty() test, since no distance is below the
    // initial 0.
    if (best.isEmpty() || distance < best_distance ||
        (distance == best_distance && style.size() < best.size())) {
      best = style;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

FormServices::FormServices(TForm1& form, WindowServices* dialogs)
    : form_(form), dialogs_(dialogs) {}

void FormServices::ShowMessage(const std::string& text) {
  if (dialogs_) return dialogs_->ShowMessage(text);
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text(text),
                  QMessageBox::Ok, &form_);
  box.exec();
}

std::string FormServices::InputBox(const std::string& title, const std::string& prompt,
                                   const std::string& default_text) {
  if (dialogs_) return dialogs_->InputBox(title, prompt, default_text);
  QInputDialog dialog(&form_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(Text(title));
  dialog.setLabelText(Text(prompt));
  dialog.setTextValue(Text(default_text));
  // Cancelling gives the default text, so a caller can't tell it from accepting the default;
  // AskText makes that difference.
  if (dialog.exec() != QDialog::Accepted) return default_text;
  return dialog.textValue().toStdString();
}

std::optional<std::string> FormServices::AskText(const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& default_text) {
  if (dialogs_) return dialogs_->AskText(title, prompt, default_text);
  QInputDialog dialog(&form_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(Text(title));
  dialog.setLabelText(Text(prompt));
  dialog.setTextValue(Text(default_text));
  // Cancelling gives nullopt, while accepting an emptied field gives an empty string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

bool FormServices::AskYesNo(const std::string& title, const std::string& question) {
  if (dialogs_) return dialogs_->AskYesNo(title, question);
  // No is the default button, so pressing Enter at once doesn't agree.
  return QMessageBox::question(&form_, Text(title), Text(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> FormServices::RunOpenDialog() {
  if (dialogs_) return dialogs_->RunOpenDialog();
  const QString name = QFileDialog::getOpenFileName(&form_, QString(), Text(open_name_));
  // An empty name means the dialog was cancelled; the name kept from the last choice then stays
  // for the next time.
  if (name.isEmpty()) return std::nullopt;
  open_name_ = name.toStdString();
  return open_name_;
}

std::optional<std::string> FormServices::RunSaveDialog() {
  if (dialogs_) return dialogs_->RunSaveDialog();
  // Choosing a name writes nothing yet, so an existing file is not a question here.
  const QString name = QFileDialog::getSaveFileName(&form_, QString(), Text(save_name_), QString(),
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return std::nullopt;
  save_name_ = name.toStdString();
  return save_name_;
}

Rgb FormServices::RunColorDialog() {
  if (dialogs_) return dialogs_->RunColorDialog();
  const QColor chosen =
      QColorDialog::getColor(QColor(colour_.red, colour_.green, colour_.blue), &form_);
  // A cancelled dialog gives an invalid colour. The kept colour is then returned unchanged, so the
  // caller gets a usable value but no sign of the cancel.
  if (chosen.isValid()) {
    colour_ = {static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
               static_cast<std::uint8_t>(chosen.blue())};
  }
  return colour_;
}

Font FormServices::RunFontDialog() {
  if (dialogs_) return dialogs_->RunFontDialog();
  if (const std::optional<Font> chosen = RunFontColourDialog(&form_, font_)) font_ = *chosen;
  return font_;
}

void FormServices::SetTitle(const std::string& title) { form_.setWindowTitle(Text(title)); }

std::string FormServices::Title() const { return form_.windowTitle().toStdString(); }

std::string FormServices::EditText(EditField field) const {
  return form_.Edit(field)->text().toStdString();
}

void FormServices::SetEditText(EditField field, const std::string& text) {
  form_.Edit(field)->setText(Text(text));
}

void FormServices::ResizeWindow(int outer_width, int outer_height) {
  // The client size that ResizeOuter returns isn't needed here; the cast drops it despite
  // [[nodiscard]].
  static_cast<void>(form_.ResizeOuter(outer_width, outer_height));
  // The window is sized for a picture that comes next: it grows to show all of it.
  form_.FitNextPicture();
}

void FormServices::SetProgress(int minimum, int maximum, int position) {
  QProgressBar* bar = form_.ProgressBar1;
  // A maximum below the minimum leaves a range of one value: 5 and 3 give 5 to 5.
  bar->setRange(minimum, std::max(minimum, maximum));
  // The position is kept as asked, before clamping, because StepProgress counts on from it.
  progress_position_ = position;
  // QProgressBar ignores a value outside its range, so without the clamp the bar would stay where
  // it was.
  bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

void FormServices::StepProgress(int by) {
  QProgressBar* bar = form_.ProgressBar1;
  // The sum may run past the range: at 95 of 100, a step of 10 keeps 105 and shows 100, and a
  // later step of -10 shows 95 again, not 90.
  progress_position_ += by;
  bar->setValue(std::clamp(progress_position_, bar->minimum(), bar->maximum()));
}

DrawingSurface& FormServices::Canvas() { return *form_.canvas(); }

std::optional<Font> RunFontColourDialog(QWidget* parent, const Font& current) {
  // The widgets created below are children of this dialog on the stack, which deletes them on
  // every return.
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Font"));
  auto* layout = new QVBoxLayout(&dialog);

  // Qt's font dialog, shown inside ours without its own buttons.
  auto* fonts = new QFontDialog(&dialog);
  // The font dialog has to be Qt's own widget to be embedded; a native one can't be placed in a
  // layout.
  fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  // Clears the window flag a dialog is born with, so that it's laid out as a child instead of
  // opening as a separate window.
  fonts->setWindowFlags(Qt::Widget);
  QFont initial = ToQFont(current);
  initial.setPointSize(current.point_size);
  initial.setStyleStrategy(QFont::PreferDefault);
  // The dialog picks a style by name; without one it may take the family's first slanted
  // or bold face. The face that matches the font's own weight and slant is named here.
  initial.setStyleName(MatchingStyle(initial.family(), current));
  fonts->setCurrentFont(initial);
  layout->addWidget(fonts);

  QColor colour(current.colour.red, current.colour.green, current.colour.blue);
  auto* colour_button = new QPushButton(&dialog);
  const auto show_colour = [&] {
    colour_button->setText(QObject::tr("Colour: %1").arg(colour.name()));
  };
  show_colour();
  // The lambdas hold references to locals, which is sound because clicks arrive only while exec()
  // below runs.
  QObject::connect(colour_button, &QPushButton::clicked, &dialog, [&] {
    const QColor chosen = QColorDialog::getColor(colour, &dialog);
    if (chosen.isValid()) colour = chosen;
    show_colour();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // A button with ActionRole emits neither accepted nor rejected, so choosing a colour leaves the
  // dialog open.
  buttons->addButton(colour_button, QDialogButtonBox::ActionRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QFont chosen = fonts->currentFont();
  Font wanted;
  wanted.family = chosen.family().toStdString();
  // pointSize() is -1 for a font sized in pixels; the current size is kept then.
  wanted.point_size = chosen.pointSize() > 0 ? chosen.pointSize() : current.point_size;
  // The weight is reduced to bold or not, so the exact style is lost: Light comes back as not
  // bold, and the next dialog picks a style through MatchingStyle again.
  wanted.bold = chosen.bold();
  wanted.italic = chosen.italic();
  wanted.underline = chosen.underline();
  wanted.strike_out = chosen.strikeOut();
  wanted.colour = {static_cast<std::uint8_t>(colour.red()),
                   static_cast<std::uint8_t>(colour.green()),
                   static_cast<std::uint8_t>(colour.blue())};
  return wanted;
}

}  // namespace aviedit
