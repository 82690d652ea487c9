#include <gtest/gtest.h>

#include <QGuiApplication>

// Fonts need a QGuiApplication; the offscreen platform serves when none is chosen (the
// test discovery runs without the tests' environment).
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
