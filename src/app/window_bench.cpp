// The window's speed on a video: how long a step takes from the key press to the painted
// frame, and how many frames a second playback paints.
//   window_bench step VIDEO [STEPS]     mean and worst step in milliseconds
//   window_bench play VIDEO [SECONDS]   frames painted per second while playing
#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Unit1.h"

namespace {

int Step(aviedit::TForm1& form, int steps) {
  double total = 0;
  double worst = 0;
  for (int i = 0; i < steps; ++i) {
    QElapsedTimer timer;
    timer.start();
    // Forward through the video and back again at its end.
    const bool back = form.shown_frame() + 1 >= form.slider()->maximum() + 1;
    QTest::keyClick(form.canvas(), back ? Qt::Key_Home : Qt::Key_Right);
    form.canvas()->repaint();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    total += ms;
    worst = std::max(worst, ms);
  }
  std::printf("%.2f %.2f\n", total / steps, worst);
  return 0;
}

int Play(aviedit::TForm1& form, int seconds) {
  const std::uint64_t before = form.canvas()->drawn();
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(form.canvas(), Qt::Key_Space);
  while (timer.elapsed() < seconds * 1000 && form.playback().playing()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const double elapsed = static_cast<double>(timer.elapsed()) / 1000.0;
  form.playback().Stop();
  std::printf("%.2f\n", static_cast<double>(form.canvas()->drawn() - before) / elapsed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_bench step|play VIDEO [COUNT]\n");
    return 2;
  }
  const std::string mode = argv[1];
  aviedit::TForm1 form;
  form.show();
  QApplication::processEvents();
  form.OpenFile(argv[2]);
  QApplication::processEvents();
  if (!form.state().FrameLoaded) return 1;
  if (mode == "step") return Step(form, argc > 3 ? std::atoi(argv[3]) : 50);
  if (mode == "play") return Play(form, argc > 3 ? std::atoi(argv[3]) : 10);
  return 2;
}
