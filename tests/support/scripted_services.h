/*
 * Stands in for the window side of a command, so that a test can run it without a screen. The test
 * fills the answer queues first; each dialog call then takes the front entry of its queue or falls
 * back to a fixed rule when it is empty. What the command shows or sets lands in public members
 * that the test reads afterwards, and its drawing goes to a MemorySurface held as the canvas.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/core/window_services.h"

namespace aviedit::testing {

// A drawing surface that keeps a picture in memory; text is measured and drawn as nothing.
class MemorySurface : public DrawingSurface {
 public:
  MemorySurface(int width = 1000, int height = 1000) : image_(width, height) {
    // Zeroed so that any pixel left undrawn reads as black.
    std::fill(image_.bytes().begin(), image_.bytes().end(), 0);
  }
  void DrawPicture(int x, int y, const FrameBuffer& picture) override {
    for (int r = 0; r < picture.height(); ++r) {
      for (int c = 0; c < picture.width(); ++c) {
        // Clips pixel by pixel, so a picture may hang over any side. A picture 5 wide drawn at x =
        // -2 puts its columns 2 to 4 at 0 to 2.
        if (x + c < 0 || y + r < 0 || x + c >= image_.width() || y + r >= image_.height()) continue;
        std::copy_n(picture.pixel(c, r), 3, image_.pixel(x + c, y + r));
      }
    }
  }
  void SetFont(const Font& font) override { font_ = font; }
  TextSize TextExtent(const std::string&) override { return {}; }
  void DrawText(int, int, const std::string&) override {}
  // Copies whole rows without clipping, so the rectangle must lie within the image.
  FrameBuffer ReadRect(int left, int top, int width, int height) override {
    FrameBuffer out(width, height);
    for (int r = 0; r < height; ++r)
      std::copy_n(image_.pixel(left, top + r), 3 * width, out.row(r));
    return out;
  }
  [[nodiscard]] const FrameBuffer& image() const { return image_; }
  [[nodiscard]] const Font& font() const { return font_; }

 private:
  FrameBuffer image_;
  Font font_;
};

// Window services that answer from queues and record what the command showed. An input
// box with no queued answer answers its default text, as Cancel does; an open dialog with
// no queued answer is cancelled.
class ScriptedServices : public WindowServices {
 public:
  // Shared by InputBox and AskText, which take from it in the order they are called.
  std::deque<std::string> input_answers;
  std::deque<bool> yes_no_answers;  // none queued: No
  // A queued nullopt cancels just that one call and leaves the later entries for later calls; the
  // same holds for save_answers.
  std::deque<std::optional<std::string>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::deque<Rgb> colour_answers;
  std::deque<Font> font_answers;

  std::vector<std::string> messages;
  struct Asked {
    std::string title, prompt, default_text;
  };
  std::vector<Asked> input_boxes;
  std::vector<Asked> questions;  // the yes/no questions (no default text)
  std::vector<std::string> titles;
  // EditText throws std::out_of_range for a field that is not in this map, until SetEditText has
  // added it.
  std::map<EditField, std::string> edits{{EditField::kEdit1, ""},
                                         {EditField::kEdit3, "5"},
                                         {EditField::kEdit4, "1"},
                                         {EditField::kEdit5, "output.avi"}};
  int window_width = 454, window_height = 402;
  int progress_min = 0, progress_max = 100, progress_position = 0;
  // The current choice, which RunColorDialog returns and replaces. A test may set it beforehand;
  // `font` works the same way with RunFontDialog.
  Rgb colour{};
  Font font{};
  MemorySurface canvas;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string InputBox(const std::string& title, const std::string& prompt,
                       const std::string& default_text) override {
    // Recorded before the queue is looked at, so boxes that end up cancelled are listed too.
    input_boxes.push_back({title, prompt, default_text});
    if (input_answers.empty()) return default_text;
    std::string answer = input_answers.front();
    input_answers.pop_front();
    return answer == kCancel ? default_text : answer;
  }
  // An answer that cancels a box: InputBox gives its default text, AskText nothing. With
  // no queued answer AskText is cancelled too.
  static inline const std::string kCancel = "<Cancel>";
  // Uses the same queue and record as InputBox but keeps a cancel apart from an accepted default.
  // With default "5", a queued kCancel gives nullopt here, while InputBox gives "5".
  std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                     const std::string& default_text) override {
    input_boxes.push_back({title, prompt, default_text});
    if (input_answers.empty()) return std::nullopt;
    std::string answer = input_answers.front();
    input_answers.pop_front();
    if (answer == kCancel) return std::nullopt;
    return answer;
  }
  bool AskYesNo(const std::string& title, const std::string& question) override {
    questions.push_back({title, question, ""});
    if (yes_no_answers.empty()) return false;
    const bool yes = yes_no_answers.front();
    yes_no_answers.pop_front();
    return yes;
  }
  std::optional<std::string> RunOpenDialog() override { return Pop(open_answers); }
  std::optional<std::string> RunSaveDialog() override { return Pop(save_answers); }
  // With no queued answer it returns the colour unchanged, so an earlier pick carries over to
  // later calls.
  Rgb RunColorDialog() override {
    if (!colour_answers.empty()) {
      colour = colour_answers.front();
      colour_answers.pop_front();
    }
    return colour;
  }
  Font RunFontDialog() override {
    if (!font_answers.empty()) {
      font = font_answers.front();
      font_answers.pop_front();
    }
    return font;
  }
  void SetTitle(const std::string& title) override { titles.push_back(title); }
  std::string Title() const override {
    // Until the first SetTitle call the window counts as having this starting title, while
    // `titles` stays empty.
    return titles.empty() ? "Avi file information" : titles.back();
  }
  std::string EditText(EditField field) const override { return edits.at(field); }
  void SetEditText(EditField field, const std::string& text) override { edits[field] = text; }
  void ResizeWindow(int w, int h) override {
    window_width = w;
    window_height = h;
  }
  void SetProgress(int minimum, int maximum, int position) override {
    progress_min = minimum;
    progress_max = maximum;
    progress_position = position;
  }
  // A plain sum, not held within progress_max, so a test can see a command that steps too far.
  void StepProgress(int by) override { progress_position += by; }
  // The same surface on every call, so drawings pile up over the life of the object.
  DrawingSurface& Canvas() override { return canvas; }

 private:
  // An empty queue and a queued nullopt look the same to the caller: both mean a cancelled dialog.
  static std::optional<std::string> Pop(std::deque<std::optional<std::string>>& queue) {
    if (queue.empty()) return std::nullopt;
    // Copied out first, because pop_front destroys the element.
    std::optional<std::string> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace aviedit::testing
