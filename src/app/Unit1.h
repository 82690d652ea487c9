#pragma once

#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/command_table.h"
#include "app/form_services.h"
#include "app/job_runner.h"
#include "app/playback.h"
#include "app/preview_canvas.h"
#include "app/undo_history.h"
#include "commands/core/flow.h"
#include "formats/errors.h"

class QLabel;
class QMenu;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;

namespace aviedit {

// The main window: its controls, its menu and the handlers behind them. A handler runs
// its command's dialog flow here, on the window's thread, and hands the work it gives to
// the job runner. `dialogs`, when given, answers every dialog and box in place of Qt's.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(WindowServices* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  [[nodiscard]] AppState& state() { return state_; }
  [[nodiscard]] WindowServices& services() { return services_; }
  [[nodiscard]] JobRunner& jobs() { return *jobs_; }
  [[nodiscard]] PreviewCanvas* canvas() const { return canvas_; }
  [[nodiscard]] QScrollArea* scroll_area() const { return scroll_; }
  // The strip above the frame area that holds the buttons, the edit fields and the bar.
  [[nodiscard]] QWidget* controls() const { return controls_; }
  [[nodiscard]] QSlider* slider() const { return slider_; }
  [[nodiscard]] QLabel* status_line() const { return status_; }
  // The frame of the opened video the canvas shows; -1 before one is shown.
  [[nodiscard]] int shown_frame() const { return shown_frame_; }
  // Shows frame n of the opened video (clamped to its frames), as "Jump to frame" does
  // with n in the Frame field.
  void ShowFrame(int n);
  // Space: plays the opened video from the frame shown at its rate, or stops playing.
  void TogglePlay();
  void StopPlayback();
  [[nodiscard]] Playback& playback() { return *playback_; }
  // The recent files, newest first.
  [[nodiscard]] QStringList RecentFiles() const;
  static constexpr int kRecentFiles = 8;
  [[nodiscard]] QLineEdit* Edit(EditField field) const;

  // Opens a video as "Filenyit" does with the file chosen.
  void OpenFile(const std::string& path);
  // Runs the handler of a command entry that runs a flow, as Dispatch below does.
  void Dispatch(const CommandEntry& entry);
  // Runs a handler named `handler`: `flow` (a Flow, or anything called as one) now, its
  // work (if any) on the job runner. Ignored while a work runs. Errors of the flow are
  // shown in a message box.
  template <typename Callable>
  requires std::is_invocable_r_v<std::optional<Work>, Callable&, WindowServices&, AppState&> void
  Dispatch(const QString& handler, Callable&& flow);
  // Sets the outer size (title bar, borders and menu included), never beyond the screen;
  // gives the size of the client area below the menu that it leaves.
  [[nodiscard]] QSize ResizeOuter(int outer_width, int outer_height);
  // Makes the next picture of a new size grow the window, up to the screen, until the
  // whole picture shows below the controls.
  void FitNextPicture() { fit_pending_ = true; }
  // Runs the event loop until no command works; true when idle.
  [[nodiscard]] bool WaitUntilIdle(int timeout_ms = 60000) {
    return jobs_->WaitUntilIdle(timeout_ms);
  }

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button2 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QPushButton* Button3 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  // Stops the running work; shown beside the progress bar while one runs.
  QPushButton* CancelButton = nullptr;

 signals:
  // A handler began; `handler` is its name, e.g. "Blending1Click".
  void commandStarted(const QString& handler);

 public slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void ExitProgram1Click();
  void FitToWindow();
  void ActualSize();
  // Settings > Threads: asks how many threads the commands work with and keeps it.
  void ChooseThreads();
  void Teszt1Click();
  void N2files1files1Click();
  void N1File2Files1Click();
  void LinearFiltering1Click();
  void Sharpe1Click();
  void Graypicture1Click();
  void RotatePicture1Click();
  void Addhue1Click();
  void Blend2pictures1Click();
  void Resizing1Click();
  void Blending1Click();
  void Kocksods1Click();
  void Veletlen1Click();
  void Sztnyils1Click();
  void Kzprl1Click();
  void Circle21Click();
  void Edgedetect1Click();
  void LinearFilter1Click();
  void Gray1Click();
  void Rotate1Click();
  void Egyfeliatfelillesztse1Click();
  void Subfilealillesztse1Click();
  // Edit > Undo and Redo: the opened video's in-place changes, taken back and applied again.
  void Undo1Click();
  void Redo1Click();

 protected:
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The keys that move through the video; true when `event` was one of them.
  bool MoveByKey(const QKeyEvent& event);
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the slot of a command entry's handler does: dispatches the entry that runs `flow`.
  void Run(Flow flow) { Dispatch(EntryOf(flow)); }
  // Whether a handler may begin: no work runs. Tells that it began.
  [[nodiscard]] bool BeginHandler(const QString& handler);
  // Hands the work a flow gave to the job runner.
  void StartWork(std::optional<Work> work);
  // Where the work of `handler` puts its output.
  [[nodiscard]] JobRunner::Output OutputOf(const QString& handler) const;
  void FormActivate();
  void CreateControls();
  // A button of the entry, with its name and caption, that runs the entry when clicked.
  QPushButton* PlaceButton(const CommandEntry& entry, QRect geometry);
  void CreateMenu();
  void SetBusy(bool busy);
  // The frame's share of the outer size: title bar and borders.
  [[nodiscard]] QSize FrameSize() const;
  // Applies the outer size asked for again when the frame has changed since.
  void FitFrame();
  // The outer size that shows the whole picture the canvas holds below the controls.
  [[nodiscard]] QSize OuterForPicture() const;
  void CreateViewMenu();
  // Settings > Threads..., and the kept thread count applied.
  void CreateSettingsMenu();
  // File > Recent files: the last files opened, newest first, kept in the settings.
  void CreateRecentMenu();
  void RememberRecent(const std::string& path);
  void FillRecentMenu();
  // After a command: the slider and the status line follow the opened video and the frame
  // shown; a video changed in place is shown again as it now is.
  void AfterCommand(const QString& handler);
  void UpdateStatus();
  // The opened video's size and modification time, to tell a change in place.
  [[nodiscard]] std::pair<std::int64_t, std::int64_t> VideoStamp() const;
  // Undo and Redo name what they would do, and are greyed when there is nothing.
  void UpdateUndoItems();

  AppState state_;
  FormServices services_;
  QWidget* controls_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PreviewCanvas* canvas_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* status_ = nullptr;
  // What the slider and the status line describe: the video, its frames, rate and size.
  std::string video_;
  int frames_ = 0;
  double rate_ = 25.0;
  bool sound_ = false;
  int shown_frame_ = -1;
  std::pair<std::int64_t, std::int64_t> stamp_{-1, -1};
  bool fit_pending_ = false;
  QString running_handler_;
  Playback* playback_ = nullptr;
  QMenu* recent_ = nullptr;
  // The frame playback shows; swapped with the reader's buffers, never copied between them.
  QImage played_;
  // The canvas's count of pictures drawn when the last handler began.
  std::uint64_t drawn_at_begin_ = 0;
  // The opened video's undo and redo levels, and the menu items that run them.
  UndoHistory history_;
  QAction* undo_item_ = nullptr;
  QAction* redo_item_ = nullptr;
  // Declared last, so that a running work is stopped before the rest goes.
  std::unique_ptr<JobRunner> jobs_;
  bool activated_ = false;
  // The outer size last asked for, applied again once the window's frame is known.
  QSize wanted_outer_;
  // The frame's share of the outer size when it was last applied.
  QSize applied_frame_{0, 0};
};

template <typename Callable>
requires std::is_invocable_r_v<std::optional<Work>, Callable&, WindowServices&, AppState&> void
TForm1::Dispatch(const QString& handler, Callable&& flow) {
  if (!BeginHandler(handler)) return;
  std::optional<Work> work;
  try {
    work = flow(services_, state_);
  } catch (const Cancelled&) {
  } catch (const std::exception& e) {
    services_.ShowMessage(WindowMessage(e));
  }
  if (work) {
    StartWork(std::move(work));
  } else {
    AfterCommand(handler);
  }
}

}  // namespace aviedit
