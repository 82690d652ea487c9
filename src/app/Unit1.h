#pragma once

#include <QMainWindow>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/command_table.h"
#include "app/form_services.h"
#include "app/job_runner.h"
#include "app/preview_canvas.h"
#include "commands/core/flow.h"
#include "formats/errors.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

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

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the slot of a command entry's handler does: dispatches the entry that runs `flow`.
  void Run(Flow flow) { Dispatch(EntryOf(flow)); }
  // Whether a handler may begin: no work runs. Tells that it began.
  [[nodiscard]] bool BeginHandler(const QString& handler);
  // Hands the work a flow gave to the job runner.
  void StartWork(std::optional<Work> work);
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

  AppState state_;
  FormServices services_;
  QScrollArea* scroll_ = nullptr;
  PreviewCanvas* canvas_ = nullptr;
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
    return;
  } catch (const std::exception& e) {
    services_.ShowMessage(e.what());
    return;
  }
  StartWork(std::move(work));
}

}  // namespace aviedit
