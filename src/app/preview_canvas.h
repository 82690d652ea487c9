#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "drawing/drawing_surface.h"
#include "drawing/image_surface.h"

namespace aviedit {

// The picture the commands draw, as the window's frame area shows it. The commands draw
// at their own positions (a frame's top row at row kFrameTop); the canvas keeps what they
// draw in a backing image at those positions and shows the last picture's rectangle at
// its own top-left corner. A picture drawn anywhere else or at another size replaces what
// was shown: nothing of an earlier, larger picture stays around it.
class PreviewCanvas : public QWidget, public DrawingSurface {
  Q_OBJECT

 public:
  // How the shown rectangle fills the canvas: pixel for pixel (the canvas takes its size
  // and scrolls in its area), or scaled smoothly to the canvas, keeping its proportions.
  enum class Zoom { kActual, kFit };

  explicit PreviewCanvas(QWidget* parent = nullptr);

  void DrawPicture(int x, int y, const FrameBuffer& picture) override;
  void SetFont(const Font& font) override;
  TextSize TextExtent(const std::string& text) override;
  void DrawText(int x, int y, const std::string& text) override;
  FrameBuffer ReadRect(int left, int top, int width, int height) override;

  // Shows `frame` (32-bit RGB) at (x, y) as DrawPicture would, painting it as it is: its
  // pixels are shared, not copied. Playback shows its frames so.
  void ShowLive(int x, int y, const QImage& frame);
  // Puts the frame ShowLive shows into the backing image, so that it stays when the frame
  // goes.
  void Commit();

  void SetZoom(Zoom zoom);
  [[nodiscard]] Zoom zoom() const { return zoom_; }
  // The rectangle of the backing image the canvas shows; empty before anything is drawn.
  [[nodiscard]] QRect shown() const { return shown_; }
  // Where the shown rectangle lands on the canvas (scaled under kFit).
  [[nodiscard]] QRect Target() const;
  // The backing image, in the commands' positions.
  [[nodiscard]] const QImage& image() const { return surface_.image(); }
  [[nodiscard]] QSize sizeHint() const override;
  // How many pictures were drawn since the canvas was made.
  [[nodiscard]] std::uint64_t drawn() const { return drawn_; }

 signals:
  // A picture of another place or size replaced what was shown.
  void shownChanged(QRect shown);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Clears the backing image and makes `rect` the shown rectangle.
  void Replace(QRect rect);
  void UpdateMinimumSize();

  ImageSurface surface_;
  QRect shown_;
  Zoom zoom_ = Zoom::kActual;
  std::uint64_t drawn_ = 0;
  // The frame ShowLive shows; null when none is.
  QImage live_;
};

}  // namespace aviedit
