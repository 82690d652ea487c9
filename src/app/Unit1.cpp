#include "app/Unit1.h"

namespace aviedit {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Avi file information");
  move(190, 116);
  resize(454, 402);
}

}  // namespace aviedit
