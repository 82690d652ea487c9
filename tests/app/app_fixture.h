#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <filesystem>
#include <memory>

#include "app/Unit1.h"
#include "support/fixtures.h"
#include "support/scripted_services.h"

namespace aviedit::testing {

// A shown main window whose dialogs the test answers, in a folder of its own that is
// also the current folder (the colour-key test reads and writes there).
class FormTest : public ::testing::Test {
 protected:
  FormTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    QSettings().remove("recentFiles");
    QSettings().remove("threads");
    form_ = std::make_unique<TForm1>(&dialogs_);
    form_->show();
    QApplication::processEvents();
  }
  ~FormTest() override {
    form_.reset();
    std::filesystem::current_path(previous_);
  }

  TForm1& form() { return *form_; }
  AppState& state() { return form_->state(); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  QSize OuterSize() const { return form_->frameGeometry().size(); }
  FrameBuffer Canvas(int x, int y, int w, int h) { return form_->canvas()->ReadRect(x, y, w, h); }
  void Open(const std::string& name) {
    dialogs_.open_answers.push_back(Path(name));
    form_->Button1Click();
  }

  TempDir dir_;
  std::filesystem::path previous_;
  ScriptedServices dialogs_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace aviedit::testing
