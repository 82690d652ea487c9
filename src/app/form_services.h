#pragma once

#include <QColor>
#include <QWidget>
#include <string>

#include "commands/core/window_services.h"

namespace aviedit {

class TForm1;

// The window services of the main window. The window's own parts (title, edit fields,
// size, progress bar, canvas) are the form's; the dialogs (message and input boxes, file,
// colour and font dialogs) are Qt's, or those of `dialogs` when one is given, so that
// tests can answer them.
class FormServices : public WindowServices {
 public:
  FormServices(TForm1& form, WindowServices* dialogs);

  void ShowMessage(const std::string& text) override;
  std::string InputBox(const std::string& title, const std::string& prompt,
                       const std::string& default_text) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                     const std::string& default_text) override;
  bool AskYesNo(const std::string& title, const std::string& question) override;
  std::optional<std::string> RunOpenDialog() override;
  std::optional<std::string> RunSaveDialog() override;
  Rgb RunColorDialog() override;
  Font RunFontDialog() override;

  void SetTitle(const std::string& title) override;
  std::string Title() const override;
  std::string EditText(EditField field) const override;
  void SetEditText(EditField field, const std::string& text) override;
  void ResizeWindow(int outer_width, int outer_height) override;
  void SetProgress(int minimum, int maximum, int position) override;
  void StepProgress(int by) override;
  DrawingSurface& Canvas() override;

 private:
  TForm1& form_;
  WindowServices* dialogs_;
  // What the dialogs keep between uses.
  std::string open_name_;
  std::string save_name_;
  Rgb colour_{};
  Font font_{};
  // The bar's position may run past its range; the bar shows it clamped.
  int progress_position_ = 0;
};

// A font dialog that also chooses the font's colour. Gives the chosen font, or nothing
// when cancelled.
[[nodiscard]] std::optional<Font> RunFontColourDialog(QWidget* parent, const Font& current);

}  // namespace aviedit
