#pragma once

#include <QWidget>

#include "drawing/drawing_surface.h"
#include "drawing/image_surface.h"

namespace aviedit {

// The window's client area as the commands draw on it. What they draw is kept in a
// backing image, so that the canvas paints it again whenever it is uncovered or scrolled
// into view. The window's controls stand on it as child widgets; it grows with what is
// drawn, and the scroll area around it scrolls what the window cannot show.
class PreviewCanvas : public QWidget, public DrawingSurface {
  Q_OBJECT

 public:
  explicit PreviewCanvas(QWidget* parent = nullptr);

  void DrawPicture(int x, int y, const FrameBuffer& picture) override;
  void SetFont(const Font& font) override;
  TextSize TextExtent(const std::string& text) override;
  void DrawText(int x, int y, const std::string& text) override;
  FrameBuffer ReadRect(int left, int top, int width, int height) override;

  // Keeps what lies within width x height and forgets the rest, as a window that shrinks
  // loses what it no longer covers; the canvas then scrolls only over what is drawn later.
  void KeepOnly(int width, int height);

  // The picture the canvas shows (its backing image).
  [[nodiscard]] const QImage& image() const { return surface_.image(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Grows the backing image and the canvas to hold width x height pixels.
  void Grow(int width, int height);

  ImageSurface surface_;
};

}  // namespace aviedit
