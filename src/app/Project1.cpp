#include <QApplication>

#include "app/Unit1.h"

// Starts the window; a file named on the command line is opened as "Filenyit" would.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("aviedit");
  QApplication::setOrganizationName("aviedit");
  aviedit::TForm1 form;
  form.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) form.OpenFile(arguments.at(1).toStdString());
  return QApplication::exec();
}
