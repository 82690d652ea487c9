#pragma once

#include <optional>
#include <string>

#include "drawing/drawing_surface.h"

namespace aviedit {

enum class EditField { kEdit1, kEdit3, kEdit4, kEdit5 };

// What the commands' dialog flows use of the window. The window implements it with Qt;
// tests use a scripted double. Texts are UTF-8.
class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // A modal box with the text and an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // A modal box with a title, a prompt and an edit field holding `default_text`; OK gives
  // the edited text, Cancel gives `default_text`.
  [[nodiscard]] virtual std::string InputBox(const std::string& title, const std::string& prompt,
                                             const std::string& default_text) = 0;
  // The same box, telling Cancel apart: the edited text on OK, nothing on Cancel.
  [[nodiscard]] virtual std::optional<std::string> AskText(const std::string& title,
                                                           const std::string& prompt,
                                                           const std::string& default_text) {
    return InputBox(title, prompt, default_text);
  }
  // A modal question with Yes and No buttons (No the default): true for Yes; Esc or closing
  // the box is No.
  [[nodiscard]] virtual bool AskYesNo(const std::string& title, const std::string& question) = 0;
  // OpenDialog1: the chosen file, or nothing when cancelled. Keeps its last name.
  [[nodiscard]] virtual std::optional<std::string> RunOpenDialog() = 0;
  // SaveDialog1: the chosen file, or nothing when cancelled. Keeps its last name.
  [[nodiscard]] virtual std::optional<std::string> RunSaveDialog() = 0;
  // ColorDialog1: the chosen colour; after a cancel its previous one (black at first).
  [[nodiscard]] virtual Rgb RunColorDialog() = 0;
  // FontDialog1: the chosen font; after a cancel its previous one.
  [[nodiscard]] virtual Font RunFontDialog() = 0;

  virtual void SetTitle(const std::string& title) = 0;
  [[nodiscard]] virtual std::string Title() const = 0;
  [[nodiscard]] virtual std::string EditText(EditField field) const = 0;
  virtual void SetEditText(EditField field, const std::string& text) = 0;
  // Outer window size, title bar, borders and menu included.
  virtual void ResizeWindow(int outer_width, int outer_height) = 0;
  // ProgressBar1.
  virtual void SetProgress(int minimum, int maximum, int position) = 0;
  virtual void StepProgress(int by) = 0;
  // The window's drawing surface (its preview canvas).
  [[nodiscard]] virtual DrawingSurface& Canvas() = 0;
};

}  // namespace aviedit
