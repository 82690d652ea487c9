#include "app/Unit1.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <type_traits>
#include <vector>

#include "app/thread_setting.h"
#include "commands/core/dialog_inputs.h"
#include "commands/viewing/preview.h"
#include "drawing/image_surface.h"
#include "formats/avi_reader.h"

namespace aviedit {
namespace {

// The progress bar's place; while a work runs it leaves room for the Cancel button.
const QRect kProgressBar(256, 56, 177, 17);
const QRect kBusyProgressBar(256, 56, 117, 17);
const QRect kCancelButton(377, 52, 56, 21);
// The controls strip is as wide as its controls and a margin.
constexpr int kControlsWidth = 441;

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

// Frame n's time at `rate` frames a second: hh:mm:ss.ff, ff the frame within its second.
std::string TimeCode(int n, double rate) {
  const double seconds = static_cast<double>(n) / rate;
  const auto whole = static_cast<long long>(std::floor(seconds));
  const auto within = static_cast<long long>(
      std::floor((static_cast<double>(n) - static_cast<double>(whole) * rate) + 1e-9));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", whole / 3600, whole / 60 % 60,
                whole % 60, within);
  return text;
}

// The name of an entry's handler, as commandStarted tells it.
QString HandlerName(const CommandEntry& entry) {
  return QString::fromLatin1(entry.name) + QStringLiteral("Click");
}

}  // namespace

TForm1::TForm1(WindowServices* dialogs, QWidget* parent)
    : QMainWindow(parent), services_(*this, dialogs) {
  setObjectName("Form1");
  setWindowTitle("Avi file information");
  jobs_ = std::make_unique<JobRunner>(services_);
  connect(jobs_.get(), &JobRunner::busyChanged, this, &TForm1::SetBusy);
  connect(jobs_.get(), &JobRunner::busyChanged, this, [this](bool busy) {
    if (!busy) AfterCommand(QString());
  });
  playback_ = new Playback(this);
  connect(playback_, &Playback::frameReady, this, [this] {
    const int n = playback_->Take(played_);
    if (n < 0) return;
    // Painted from the buffer the reader filled; the next frame comes in another one.
    canvas_->ShowLive(0, kFrameTop, played_);
    shown_frame_ = n;
    Edit4->setText(QString::number(n));
    UpdateStatus();
  });
  connect(playback_, &Playback::finished, this, [this](const QString& error) {
    StopPlayback();
    if (!error.isEmpty()) services_.ShowMessage(error.toStdString());
  });
  CreateControls();
  CreateMenu();
  CreateRecentMenu();
  CreateViewMenu();
  CreateSettingsMenu();
  UpdateUndoItems();
  setAcceptDrops(true);
  UpdateStatus();
  move(190, 116);
  resize(454, 402);
  wanted_outer_ = QSize(454, 402);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // The controls stand in a strip of their own that never scrolls; the frame area below
  // it scrolls what it cannot show, and the slider and status line close the window.
  auto* central = new QWidget(this);
  central->setObjectName("Central");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  controls_ = new QWidget(central);
  controls_->setObjectName("Controls");
  controls_->setFont(WindowFont());
  controls_->setFixedHeight(kFrameTop);
  controls_->setMinimumWidth(kControlsWidth);
  column->addWidget(controls_);
  scroll_ = new QScrollArea(central);
  scroll_->setObjectName("ClientArea");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  canvas_ = new PreviewCanvas;
  canvas_->setObjectName("Canvas");
  scroll_->setWidget(canvas_);
  column->addWidget(scroll_, 1);
  slider_ = new QSlider(Qt::Horizontal, central);
  slider_->setObjectName("FrameSlider");
  slider_->setRange(0, 0);
  slider_->setEnabled(false);
  slider_->setFocusPolicy(Qt::NoFocus);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  canvas_->installEventFilter(this);
  scroll_->installEventFilter(this);
  column->addWidget(slider_);
  status_ = new QLabel(central);
  status_->setObjectName("StatusLine");
  status_->setFont(WindowFont());
  status_->setContentsMargins(4, 2, 4, 2);
  status_->setTextInteractionFlags(Qt::NoTextInteraction);
  column->addWidget(status_);
  setCentralWidget(central);
  connect(canvas_, &PreviewCanvas::shownChanged, this, [this] {
    if (!fit_pending_) return;
    fit_pending_ = false;
    static_cast<void>(ResizeOuter(wanted_outer_.width(), wanted_outer_.height()));
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int n) {
    if (n != shown_frame_) ShowFrame(n);
  });

  QWidget* c = controls_;
  Label1 = Place<QLabel>(c, "Label1", {224, 0, 64, 13}, "Output length");
  Label2 = Place<QLabel>(c, "Label2", {312, 0, 29, 13}, "Frame");
  Edit1 = Place<QLineEdit>(c, "Edit1", {8, 16, 153, 21});
  Button1 = PlaceButton(EntryOf(&viewing::Button1Click), {168, 16, 81, 25});
  Edit3 = Place<QLineEdit>(c, "Edit3", {256, 16, 33, 21}, "5");
  Edit4 = Place<QLineEdit>(c, "Edit4", {304, 16, 41, 21}, "1");
  Button2 = PlaceButton(EntryOf(&viewing::Button2Click), {352, 16, 81, 25});
  Edit5 = Place<QLineEdit>(c, "Edit5", {8, 48, 153, 21}, "output.avi");
  Edit5->setEnabled(false);
  Button3 = PlaceButton(EntryOf(&viewing::Button3Click), {168, 48, 81, 25});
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

  connect(CancelButton, &QPushButton::clicked, jobs_.get(), &JobRunner::RequestStop);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, jobs_.get(), &JobRunner::RequestStop);
  auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(open, &QShortcut::activated, this, &TForm1::Button1Click);
  // Enter in the Frame field jumps to the frame it holds.
  connect(Edit4, &QLineEdit::returnPressed, this, &TForm1::Button2Click);
}

QPushButton* TForm1::PlaceButton(const CommandEntry& entry, QRect geometry) {
  auto* button =
      Place<QPushButton>(controls_, entry.name, geometry, QString::fromUtf8(entry.caption));
  connect(button, &QPushButton::clicked, this, [this, &entry] { Dispatch(entry); });
  return button;
}

void TForm1::CreateMenu() {
  menuBar()->setObjectName("MainMenu1");
  // The menu each depth's entries go into: the last submenu one level up.
  std::vector<QMenu*> open_menus;
  for (const CommandEntry& entry : kMenuEntries) {
    const auto depth = static_cast<std::size_t>(entry.depth);
    open_menus.resize(depth);
    const QString caption = QString::fromUtf8(entry.caption);
    if (entry.kind == EntryKind::kSubmenu) {
      QMenu* menu = depth == 0 ? menuBar()->addMenu(caption) : open_menus.back()->addMenu(caption);
      menu->setObjectName(entry.name);
      menu->menuAction()->setObjectName(entry.name);
      open_menus.push_back(menu);
      continue;
    }
    QAction* action = open_menus.back()->addAction(caption);
    action->setObjectName(entry.name);
    if (entry.shortcut) {
      action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(entry.shortcut)));
    }
    switch (entry.kind) {
      case EntryKind::kFlow:
        connect(action, &QAction::triggered, this, [this, &entry] { Dispatch(entry); });
        break;
      case EntryKind::kExit:
        connect(action, &QAction::triggered, this, &TForm1::ExitProgram1Click);
        break;
      case EntryKind::kUndo:
        undo_item_ = action;
        connect(action, &QAction::triggered, this, &TForm1::Undo1Click);
        break;
      case EntryKind::kRedo:
        redo_item_ = action;
        connect(action, &QAction::triggered, this, &TForm1::Redo1Click);
        break;
      case EntryKind::kInert:  // chosen, it does nothing
      case EntryKind::kSubmenu:
        break;
    }
  }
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

void TForm1::Dispatch(const CommandEntry& entry) { Dispatch(HandlerName(entry), entry.flow); }

bool TForm1::BeginHandler(const QString& handler) {
  if (jobs_->busy()) return false;
  StopPlayback();
  running_handler_ = handler;
  fit_pending_ = false;
  drawn_at_begin_ = canvas_->drawn();
  emit commandStarted(handler);
  return true;
}

void TForm1::StartWork(std::optional<Work> work) {
  if (!work) return;
  // The runner was idle when the handler began; it is busy now only when the flow started
  // another command itself, and this work would otherwise be lost without a word.
  if (!jobs_->Start(std::move(*work), OutputOf(running_handler_))) {
    services_.ShowMessage("Another command is still running; this one did not start.");
  }
}

JobRunner::Output TForm1::OutputOf(const QString& handler) const {
  const auto is = [&handler](Flow flow) { return handler == HandlerName(EntryOf(flow)); };
  const auto absolute = [](const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.string();
  };
  if (is(&effects::Edgedetect1Click) || is(&effects::LinearFilter1Click) ||
      is(&effects::Gray1Click) || is(&effects::Rotate1Click)) {
    return {absolute(state_.InputFileName), true};
  }
  if (is(&viewing::Teszt1Click)) return {absolute("out.bmp"), false};
  if (is(&editing::N1File2Files1Click)) {
    return {absolute("output1.avi") + "\n" + absolute("output2.avi"), false};
  }
  for (const CommandEntry& entry : kMenuEntries) {
    if (entry.kind == EntryKind::kFlow && is(entry.flow)) return {absolute(state_.OutputFileName)};
  }
  // A handler the window does not know (tests dispatch their own): no output to name.
  return {};
}

void TForm1::StopPlayback() {
  playback_->Stop();
  // The last frame played stays on the canvas when its buffer goes back to the reader.
  canvas_->Commit();
}

void TForm1::TogglePlay() {
  if (playback_->playing()) {
    StopPlayback();
    return;
  }
  if (!state_.FrameLoaded || frames_ <= 0 || jobs_->busy()) return;
  // From the last frame, playing starts over.
  const int first = shown_frame_ >= frames_ - 1 ? 0 : std::max(0, shown_frame_);
  playback_->Start(state_.InputFileName, first, rate_);
}

void TForm1::ShowFrame(int n) {
  StopPlayback();
  if (!state_.FrameLoaded || frames_ <= 0) return;
  n = std::clamp(n, 0, frames_ - 1);
  Edit4->setText(QString::number(n));
  Button2Click();
}

std::pair<std::int64_t, std::int64_t> TForm1::VideoStamp() const {
  std::error_code error;
  const std::filesystem::path path(state_.InputFileName);
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {-1, -1};
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return {-1, -1};
  return {static_cast<std::int64_t>(size),
          static_cast<std::int64_t>(time.time_since_epoch().count())};
}

void TForm1::AfterCommand(const QString& handler) {
  const bool drew = canvas_->drawn() != drawn_at_begin_;
  const bool opened = state_.InputFileName != video_ ||
                      (handler == HandlerName(EntryOf(&viewing::Button1Click)) && drew);
  // Opening a video, even the same one again, starts its history afresh; a completed
  // effect becomes its newest undo level.
  try {
    if (!state_.FrameLoaded || opened) {
      history_.Reset(state_.FrameLoaded ? state_.InputFileName : std::string());
    } else if (OutputOf(running_handler_).in_place) {
      history_.TakeCompletedChange();
    }
  } catch (const std::exception& e) {
    services_.ShowMessage(e.what());
  }
  UpdateUndoItems();
  if (!state_.FrameLoaded) {
    video_.clear();
    frames_ = 0;
    shown_frame_ = -1;
  } else if (opened) {
    // A video was opened: frame 0 shows.
    try {
      const AviReader video(state_.InputFileName);
      video_ = state_.InputFileName;
      frames_ = video.frame_count();
      const AviStreamHeader& stream = video.stream_header();
      rate_ = stream.dwScale != 0 && stream.dwRate != 0
                  ? static_cast<double>(stream.dwRate) / static_cast<double>(stream.dwScale)
                  : 25.0;
      sound_ = video.main_header().dwStreams > 1;
      shown_frame_ = 0;
      Edit4->setText(QStringLiteral("0"));
      stamp_ = VideoStamp();
      // The moving keys go to the frame area from now on.
      canvas_->setFocus();
      RememberRecent(video_);
    } catch (const std::exception&) {
      frames_ = 0;
      shown_frame_ = -1;
    }
  } else if (handler == HandlerName(EntryOf(&viewing::Button2Click)) && drew) {
    shown_frame_ = Edit4->text().trimmed().toInt();
  } else if (VideoStamp() != stamp_) {
    // The video changed in place: the frame shown is drawn again as it now is.
    stamp_ = VideoStamp();
    try {
      AviReader video(state_.InputFileName);
      const int n = std::clamp(shown_frame_, 0, std::max(0, video.frame_count() - 1));
      frames_ = video.frame_count();
      canvas_->DrawPicture(0, kFrameTop, viewing::PreviewFrame(video, n));
      shown_frame_ = n;
    } catch (const std::exception& e) {
      services_.ShowMessage(e.what());
    }
  }
  UpdateStatus();
}

void TForm1::UpdateUndoItems() {
  const std::optional<std::string> undo = history_.UndoText();
  const std::optional<std::string> redo = history_.RedoText();
  undo_item_->setText(QString::fromUtf8(undo.value_or("Undo")));
  undo_item_->setEnabled(undo.has_value());
  redo_item_->setText(QString::fromUtf8(redo.value_or("Redo")));
  redo_item_->setEnabled(redo.has_value());
}

void TForm1::UpdateStatus() {
  const bool open = state_.FrameLoaded && frames_ > 0;
  {
    const QSignalBlocker block(slider_);
    slider_->setRange(0, open ? frames_ - 1 : 0);
    slider_->setValue(open ? std::max(0, shown_frame_) : 0);
    slider_->setPageStep(std::max(1, static_cast<int>(std::lround(rate_))));
  }
  slider_->setEnabled(open && !jobs_->busy());
  if (!open) {
    status_->setText(QStringLiteral("No video open"));
    return;
  }
  const int n = std::max(0, shown_frame_);
  status_->setText(QStringLiteral("Frame %1 (of 0-%2)   %3   %4x%5   %6 fps   sound: %7   %8")
                       .arg(n)
                       .arg(frames_ - 1)
                       .arg(QString::fromStdString(TimeCode(n, rate_)))
                       .arg(state_.CurrentHeader.biWidth)
                       .arg(state_.CurrentHeader.biHeight)
                       .arg(QString::number(rate_, 'g', 6))
                       .arg(sound_ ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(QFileInfo(QString::fromStdString(video_)).fileName()));
}

bool TForm1::MoveByKey(const QKeyEvent& event) {
  if (!state_.FrameLoaded || frames_ <= 0 || event.modifiers() != Qt::NoModifier) return false;
  const int second = std::max(1, static_cast<int>(std::lround(rate_)));
  const int n = std::max(0, shown_frame_);
  switch (event.key()) {
    case Qt::Key_Left:
      ShowFrame(n - 1);
      return true;
    case Qt::Key_Right:
      ShowFrame(n + 1);
      return true;
    case Qt::Key_PageUp:
      ShowFrame(n - second);
      return true;
    case Qt::Key_PageDown:
      ShowFrame(n + second);
      return true;
    case Qt::Key_Home:
      ShowFrame(0);
      return true;
    case Qt::Key_End:
      ShowFrame(frames_ - 1);
      return true;
    case Qt::Key_Space:
      TogglePlay();
      return true;
    default:
      return false;
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The frame area takes the moving keys before its scroll area scrolls with them.
  if (event->type() == QEvent::KeyPress && MoveByKey(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (!MoveByKey(*event)) QMainWindow::keyPressEvent(event);
}

void TForm1::FitToWindow() { canvas_->SetZoom(PreviewCanvas::Zoom::kFit); }

void TForm1::ActualSize() { canvas_->SetZoom(PreviewCanvas::Zoom::kActual); }

QStringList TForm1::RecentFiles() const { return QSettings().value("recentFiles").toStringList(); }

void TForm1::RememberRecent(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  const QString name = QString::fromStdString(error ? path : full.string());
  QStringList files = RecentFiles();
  files.removeAll(name);
  files.prepend(name);
  while (files.size() > kRecentFiles) files.removeLast();
  QSettings().setValue("recentFiles", files);
  FillRecentMenu();
}

void TForm1::CreateRecentMenu() {
  QMenu* file = menuBar()->findChild<QMenu*>("File1");
  recent_ = file->addMenu(QStringLiteral("Recent files"));
  recent_->setObjectName("RecentFiles1");
  recent_->menuAction()->setObjectName("RecentFiles1");
  FillRecentMenu();
}

void TForm1::FillRecentMenu() {
  // An item may be the one being chosen right now: it goes once its signal is done.
  for (QAction* old : recent_->actions()) {
    recent_->removeAction(old);
    old->deleteLater();
  }
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    QAction* action = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i)));
    action->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
    const std::string path = files.at(i).toStdString();
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
  }
  recent_->setEnabled(!files.isEmpty());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.first().toLocalFile().toStdString());
}

void TForm1::CreateViewMenu() {
  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  view->setObjectName("View1");
  view->menuAction()->setObjectName("View1");
  auto* zoom = new QActionGroup(this);
  QAction* fit = view->addAction(QStringLiteral("Fit"));
  fit->setObjectName("Fit1");
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* actual = view->addAction(QStringLiteral("Actual size"));
  actual->setObjectName("ActualSize1");
  actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  for (QAction* action : {fit, actual}) {
    action->setCheckable(true);
    zoom->addAction(action);
  }
  actual->setChecked(true);
  connect(fit, &QAction::triggered, this, &TForm1::FitToWindow);
  connect(actual, &QAction::triggered, this, &TForm1::ActualSize);
}

void TForm1::CreateSettingsMenu() {
  // The kept thread count holds for every command from the window's start on.
  ApplySavedThreadSetting();
  QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
  settings->setObjectName("Settings1");
  settings->menuAction()->setObjectName("Settings1");
  QAction* threads = settings->addAction(QStringLiteral("Threads..."));
  threads->setObjectName("Threads1");
  connect(threads, &QAction::triggered, this, &TForm1::ChooseThreads);
}

void TForm1::ChooseThreads() { static_cast<void>(AskThreadSetting(services_)); }

void TForm1::OpenFile(const std::string& path) {
  Dispatch(HandlerName(EntryOf(&viewing::Button1Click)),
           [&path](WindowServices& services, AppState& state) {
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
    // The same size again: the canvas already holds what the client area leaves.
    static_cast<void>(ResizeOuter(wanted_outer_.width(), wanted_outer_.height()));
  }
}

QSize TForm1::ResizeOuter(int outer_width, int outer_height) {
  // The frame's share of the outer size; none before the window has a frame.
  const QSize frame = FrameSize();
  wanted_outer_ = QSize(outer_width, outer_height);
  // The size asked for, grown where it would hide part of the picture.
  QSize outer = QSize(outer_width, outer_height).expandedTo(OuterForPicture());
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

QSize TForm1::OuterForPicture() const {
  const QRect shown = canvas_->shown();
  if (shown.isEmpty()) return {0, 0};
  const QSize frame = FrameSize();
  const int menu = menuBar()->isVisible() ? menuBar()->height() : menuBar()->sizeHint().height();
  return {frame.width() + std::max(kControlsWidth, shown.width()),
          frame.height() + menu + kFrameTop + shown.height() + slider_->sizeHint().height() +
              status_->sizeHint().height()};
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
  slider_->setEnabled(!busy && state_.FrameLoaded && frames_ > 0);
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
  StopPlayback();
  if (jobs_->busy()) {
    jobs_->RequestStop();
    // The runner stops and joins the work on its way out, should it outlast the wait.
    static_cast<void>(jobs_->WaitUntilIdle());
  }
  // The undo levels live as long as the window shows the video.
  if (!jobs_->busy()) history_.Reset(std::string());
  event->accept();
}

void TForm1::FormActivate() { viewing::FormActivate(services_, state_); }

void TForm1::Button1Click() { Run(&viewing::Button1Click); }
void TForm1::Button2Click() { Run(&viewing::Button2Click); }
void TForm1::Button3Click() { Run(&viewing::Button3Click); }
void TForm1::ExitProgram1Click() {
  if (!jobs_->busy()) close();
}
void TForm1::Teszt1Click() { Run(&viewing::Teszt1Click); }
void TForm1::N2files1files1Click() { Run(&editing::N2files1files1Click); }
void TForm1::N1File2Files1Click() { Run(&editing::N1File2Files1Click); }
void TForm1::LinearFiltering1Click() { Run(&pictures::LinearFiltering1Click); }
void TForm1::Sharpe1Click() { Run(&pictures::Sharpe1Click); }
void TForm1::Graypicture1Click() { Run(&pictures::Graypicture1Click); }
void TForm1::RotatePicture1Click() { Run(&pictures::RotatePicture1Click); }
void TForm1::Addhue1Click() { Run(&pictures::Addhue1Click); }
void TForm1::Blend2pictures1Click() { Run(&pictures::Blend2pictures1Click); }
void TForm1::Resizing1Click() { Run(&pictures::Resizing1Click); }
void TForm1::Blending1Click() { Run(&transitions::Blending1Click); }
void TForm1::Kocksods1Click() { Run(&transitions::Kocksods1Click); }
void TForm1::Veletlen1Click() { Run(&transitions::Veletlen1Click); }
void TForm1::Sztnyils1Click() { Run(&transitions::Sztnyils1Click); }
void TForm1::Kzprl1Click() { Run(&transitions::Kzprl1Click); }
void TForm1::Circle21Click() { Run(&transitions::Circle21Click); }
void TForm1::Edgedetect1Click() { Run(&effects::Edgedetect1Click); }
void TForm1::LinearFilter1Click() { Run(&effects::LinearFilter1Click); }
void TForm1::Gray1Click() { Run(&effects::Gray1Click); }
void TForm1::Rotate1Click() { Run(&effects::Rotate1Click); }
void TForm1::Undo1Click() {
  Dispatch(QStringLiteral("Undo1Click"), [this](WindowServices&, AppState&) -> std::optional<Work> {
    if (!history_.UndoText()) return std::nullopt;
    return Work([this](Reporter&) { history_.Undo(); });
  });
}
void TForm1::Redo1Click() {
  Dispatch(QStringLiteral("Redo1Click"), [this](WindowServices&, AppState&) -> std::optional<Work> {
    if (!history_.RedoText()) return std::nullopt;
    return Work([this](Reporter&) { history_.Redo(); });
  });
}
void TForm1::Egyfeliatfelillesztse1Click() { Run(&captions::Egyfeliatfelillesztse1Click); }
void TForm1::Subfilealillesztse1Click() { Run(&captions::Subfilealillesztse1Click); }

}  // namespace aviedit
