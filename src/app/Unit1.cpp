#include "app/Unit1.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include "commands/captions/captions_dialogs.h"
#include "drawing/image_surface.h"
#include "commands/editing/editing_dialogs.h"
#include "commands/effects/effects_dialogs.h"
#include "commands/pictures/pictures_dialogs.h"
#include "commands/transitions/transitions_dialogs.h"
#include "commands/viewing/colour_key.h"
#include "commands/viewing/preview.h"

namespace aviedit {
namespace {

// The progress bar's place; while a work runs it leaves room for the Cancel button.
const QRect kProgressBar(256, 56, 177, 17);
const QRect kBusyProgressBar(256, 56, 117, 17);
const QRect kCancelButton(377, 52, 56, 21);

template <typename Control>
Control* Place(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
  auto* control = new Control(parent);
  control->setObjectName(name);
  control->setGeometry(geometry);
  if constexpr (!std::is_same_v<Control, QProgressBar>) {
    if (!text.isEmpty()) control->setText(text);
  }
  return control;
}

// The window's texts: "MS Sans Serif" 8 point (11 pixels), or the nearest face the system
// has: one of the same metrics first, else the system's sans font.
QFont WindowFont() {
  for (const char* family :
       {"MS Sans Serif", "Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "Helvetica"}) {
    if (QFontDatabase::hasFamily(family)) {
      QFont font(family);
      font.setPixelSize(11);
      return font;
    }
  }
  QFont font = ToQFont(Font{});
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

// Keeps a control at its size and makes its text smaller, a pixel at a time, until the
// text fits: a face wider than the window's own would otherwise be cut off.
template <typename Control>
void FitText(Control* control) {
  // A button's text has the style's margin and frame on either side; a label's none.
  int margins = 0;
  if constexpr (std::is_same_v<Control, QPushButton>) {
    margins = 2 * (control->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                   control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  }
  QFont font = control->font();
  while (QFontMetrics(font).horizontalAdvance(control->text()) + margins > control->width() &&
         font.pixelSize() > 8) {
    font.setPixelSize(font.pixelSize() - 1);
    control->setFont(font);
  }
}

}  // namespace

TForm1::TForm1(WindowServices* dialogs, QWidget* parent)
    : QMainWindow(parent), services_(*this, dialogs) {
  setObjectName("Form1");
  setWindowTitle("Avi file information");
  jobs_ = std::make_unique<JobRunner>(services_);
  connect(jobs_.get(), &JobRunner::busyChanged, this, &TForm1::SetBusy);
  CreateControls();
  CreateMenu();
  move(190, 116);
  resize(454, 402);
  wanted_outer_ = QSize(454, 402);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("ClientArea");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  canvas_ = new PreviewCanvas;
  canvas_->setObjectName("Canvas");
  canvas_->setFont(WindowFont());
  scroll_->setWidget(canvas_);
  setCentralWidget(scroll_);

  QWidget* c = canvas_;
  Label1 = Place<QLabel>(c, "Label1", {224, 0, 64, 13}, "Output length");
  Label2 = Place<QLabel>(c, "Label2", {312, 0, 29, 13}, "Frame");
  Edit1 = Place<QLineEdit>(c, "Edit1", {8, 16, 153, 21});
  Button1 = Place<QPushButton>(c, "Button1", {168, 16, 81, 25}, "Filenyit");
  Edit3 = Place<QLineEdit>(c, "Edit3", {256, 16, 33, 21}, "5");
  Edit4 = Place<QLineEdit>(c, "Edit4", {304, 16, 41, 21}, "1");
  Button2 = Place<QPushButton>(c, "Button2", {352, 16, 81, 25}, "Jump to frame");
  Edit5 = Place<QLineEdit>(c, "Edit5", {8, 48, 153, 21}, "output.avi");
  Edit5->setEnabled(false);
  Button3 = Place<QPushButton>(c, "Button3", {168, 48, 81, 25}, "Output filename");
  ProgressBar1 = Place<QProgressBar>(c, "ProgressBar1", kProgressBar);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  CancelButton = Place<QPushButton>(c, "CancelButton", kCancelButton, "Cancel");
  CancelButton->hide();
  FitText(Label1);
  FitText(Label2);
  for (QPushButton* button : {Button1, Button2, Button3, CancelButton}) FitText(button);

  // The tab order: Button1, Edit1, ProgressBar1, Edit3, Edit4, Button2, Edit5, Button3.
  const QWidget* order[] = {Button1, Edit1, ProgressBar1, Edit3,       Edit4,
                            Button2, Edit5, Button3,      CancelButton};
  // The bar takes no focus, but keeps its place in the chain.
  ProgressBar1->setFocusPolicy(Qt::TabFocus);
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
  }
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  Button1->setFocus();

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(CancelButton, &QPushButton::clicked, jobs_.get(), &JobRunner::RequestStop);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, jobs_.get(), &JobRunner::RequestStop);
  auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(open, &QShortcut::activated, this, &TForm1::Button1Click);
}

void TForm1::CreateMenu() {
  using Slot = void (TForm1::*)();
  const auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
  };
  const auto item = [this](QMenu* menu, const char* name, const QString& caption, Slot slot) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (slot) connect(action, &QAction::triggered, this, slot);
    return action;
  };

  menuBar()->setObjectName("MainMenu1");
  QMenu* file = submenu(nullptr, "File1", "File");
  item(file, "ExitProgram1", "Exit Program", &TForm1::ExitProgram1Click)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  item(file, "Teszt1", "Teszt", &TForm1::Teszt1Click);

  QMenu* edit = submenu(nullptr, "Edit2", "Edit");
  item(edit, "N2files1files1", "2 Files -> 1 File", &TForm1::N2files1files1Click);
  item(edit, "N1File2Files1", "1 File -> 2 Files", &TForm1::N1File2Files1Click);
  QMenu* picture = submenu(edit, "Kp1", "Kép");
  item(picture, "LinearFiltering1", "Linear Filtering", &TForm1::LinearFiltering1Click);
  item(picture, "Sharpe1", "Edge Detect", &TForm1::Sharpe1Click);
  item(picture, "Graypicture1", "Gray picture", &TForm1::Graypicture1Click);
  item(picture, "RotatePicture1", "Rotate Picture", &TForm1::RotatePicture1Click);
  item(picture, "Addhue1", "Add hue", &TForm1::Addhue1Click);
  QMenu* video = submenu(edit, "Vide1", "Videó");
  item(video, "Blend2pictures1", "Blend 2 pictures", &TForm1::Blend2pictures1Click);
  item(video, "Resizing1", "Resizing", &TForm1::Resizing1Click);

  QMenu* effect = submenu(nullptr, "Effect1", "Effect");
  QMenu* two = submenu(effect, "within2videos1", "with in 2 videos");
  item(two, "Blending1", "Blending", &TForm1::Blending1Click);
  item(two, "Kocksods1", "Circle", &TForm1::Kocksods1Click);
  item(two, "Veletlen1", "Veletlen", &TForm1::Veletlen1Click);
  item(two, "Sztnyils1", "Oldalrol", &TForm1::Sztnyils1Click);
  item(two, "Kzprl1", "Középről", &TForm1::Kzprl1Click);
  item(two, "Circle21", "Circle 2", &TForm1::Circle21Click);
  QMenu* frames = submenu(effect, "withpicturesframes1", "with pictures/frames");
  item(frames, "Edgedetect1", "Edge detect", &TForm1::Edgedetect1Click);
  item(frames, "LinearFilter1", "Linear Filter", &TForm1::LinearFilter1Click);
  item(frames, "Hue1", "Hue", nullptr);  // chosen, it does nothing
  item(frames, "Gray1", "Gray", &TForm1::Gray1Click);
  item(frames, "Rotate1", "Rotate", &TForm1::Rotate1Click);
  QMenu* caption = submenu(effect, "FeliratKisrlet1", "Felirat - Kisérlet");
  item(caption, "Egyfeliatfelillesztse1", "Egy feliat felillesztése",
       &TForm1::Egyfeliatfelillesztse1Click);
  item(caption, "Subfilealillesztse1", "Sub file alá illesztése",
       &TForm1::Subfilealillesztse1Click);
}

QLineEdit* TForm1::Edit(EditField field) const {
  switch (field) {
    case EditField::kEdit1:
      return Edit1;
    case EditField::kEdit3:
      return Edit3;
    case EditField::kEdit4:
      return Edit4;
    case EditField::kEdit5:
      return Edit5;
  }
  return Edit1;
}

void TForm1::Dispatch(const char* handler, const Flow& flow) {
  if (jobs_->busy()) return;
  emit commandStarted(QString::fromLatin1(handler));
  std::optional<Work> work;
  try {
    work = flow(services_, state_);
  } catch (const Cancelled&) {
    return;
  } catch (const std::exception& e) {
    services_.ShowMessage(e.what());
    return;
  }
  if (work) jobs_->Start(std::move(*work));
}

void TForm1::OpenFile(const std::string& path) {
  Dispatch("Button1Click", [&path](WindowServices& services, AppState& state) {
    viewing::OpenVideo(services, state, path);
    return std::optional<Work>();
  });
}

QSize TForm1::FrameSize() const {
  const QWindow* window = windowHandle();
  if (!window || !isVisible()) return {0, 0};
  const QMargins m = window->frameMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}

void TForm1::FitFrame() {
  if (wanted_outer_.isValid() && FrameSize() != applied_frame_) {
    ResizeOuter(wanted_outer_.width(), wanted_outer_.height());
  }
}

QSize TForm1::ResizeOuter(int outer_width, int outer_height) {
  // The frame's share of the outer size; none before the window has a frame.
  const QSize frame = FrameSize();
  wanted_outer_ = QSize(outer_width, outer_height);
  QSize outer(outer_width, outer_height);
  if (const QScreen* display = screen()) {
    // A picture larger than the screen: the window takes the screen and the canvas scrolls.
    const QRect available = display->availableGeometry();
    outer = outer.boundedTo(available.size());
    QPoint corner = frameGeometry().topLeft();
    corner.setX(
        std::max(available.left(), std::min(corner.x(), available.right() + 1 - outer.width())));
    corner.setY(
        std::max(available.top(), std::min(corner.y(), available.bottom() + 1 - outer.height())));
    if (corner != frameGeometry().topLeft()) move(corner);
  }
  applied_frame_ = frame;
  resize(outer - frame);
  return outer - frame - QSize(0, menuBar()->isVisible() ? menuBar()->height() : 0);
}

void TForm1::SetBusy(bool busy) {
  // While a work runs the window takes no other command; it still paints, and its progress
  // bar moves.
  menuBar()->setEnabled(!busy);
  for (QWidget* control :
       std::initializer_list<QWidget*>{Button1, Button2, Button3, Edit1, Edit3, Edit4}) {
    control->setEnabled(!busy);
  }
  ProgressBar1->setGeometry(busy ? kBusyProgressBar : kProgressBar);
  CancelButton->setVisible(busy);
  if (busy) CancelButton->setFocus();
}

bool TForm1::event(QEvent* event) {
  // The first activation; showing the window counts as one, so that it runs before any
  // command, also where the platform never activates a window.
  if (!activated_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
    activated_ = true;
    FormActivate();
  }
  const bool handled = QMainWindow::event(event);
  // The frame is known only once the window is shown, on some desktops a little later
  // and with no event of its own: when it has changed, the outer size last asked for is
  // made exact again.
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) FitFrame();
  if (type == QEvent::Show) {
    for (const int delay : {50, 250, 1000}) QTimer::singleShot(delay, this, &TForm1::FitFrame);
  }
  return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (jobs_->busy()) {
    jobs_->RequestStop();
    jobs_->WaitUntilIdle();
  }
  event->accept();
}

void TForm1::FormActivate() { viewing::FormActivate(services_, state_); }

void TForm1::Button1Click() { Dispatch("Button1Click", &viewing::Button1Click); }
void TForm1::Button2Click() { Dispatch("Button2Click", &viewing::Button2Click); }
void TForm1::Button3Click() { Dispatch("Button3Click", &viewing::Button3Click); }
void TForm1::ExitProgram1Click() {
  if (!jobs_->busy()) close();
}
void TForm1::Teszt1Click() { Dispatch("Teszt1Click", &viewing::Teszt1Click); }
void TForm1::N2files1files1Click() {
  Dispatch("N2files1files1Click", &editing::N2files1files1Click);
}
void TForm1::N1File2Files1Click() { Dispatch("N1File2Files1Click", &editing::N1File2Files1Click); }
void TForm1::LinearFiltering1Click() {
  Dispatch("LinearFiltering1Click", &pictures::LinearFiltering1Click);
}
void TForm1::Sharpe1Click() { Dispatch("Sharpe1Click", &pictures::Sharpe1Click); }
void TForm1::Graypicture1Click() { Dispatch("Graypicture1Click", &pictures::Graypicture1Click); }
void TForm1::RotatePicture1Click() {
  Dispatch("RotatePicture1Click", &pictures::RotatePicture1Click);
}
void TForm1::Addhue1Click() { Dispatch("Addhue1Click", &pictures::Addhue1Click); }
void TForm1::Blend2pictures1Click() {
  Dispatch("Blend2pictures1Click", &pictures::Blend2pictures1Click);
}
void TForm1::Resizing1Click() { Dispatch("Resizing1Click", &pictures::Resizing1Click); }
void TForm1::Blending1Click() { Dispatch("Blending1Click", &transitions::Blending1Click); }
void TForm1::Kocksods1Click() { Dispatch("Kocksods1Click", &transitions::Kocksods1Click); }
void TForm1::Veletlen1Click() { Dispatch("Veletlen1Click", &transitions::Veletlen1Click); }
void TForm1::Sztnyils1Click() { Dispatch("Sztnyils1Click", &transitions::Sztnyils1Click); }
void TForm1::Kzprl1Click() { Dispatch("Kzprl1Click", &transitions::Kzprl1Click); }
void TForm1::Circle21Click() { Dispatch("Circle21Click", &transitions::Circle21Click); }
void TForm1::Edgedetect1Click() { Dispatch("Edgedetect1Click", &effects::Edgedetect1Click); }
void TForm1::LinearFilter1Click() { Dispatch("LinearFilter1Click", &effects::LinearFilter1Click); }
void TForm1::Gray1Click() { Dispatch("Gray1Click", &effects::Gray1Click); }
void TForm1::Rotate1Click() { Dispatch("Rotate1Click", &effects::Rotate1Click); }
void TForm1::Egyfeliatfelillesztse1Click() {
  Dispatch("Egyfeliatfelillesztse1Click", &captions::Egyfeliatfelillesztse1Click);
}
void TForm1::Subfilealillesztse1Click() {
  Dispatch("Subfilealillesztse1Click", &captions::Subfilealillesztse1Click);
}

}  // namespace aviedit
