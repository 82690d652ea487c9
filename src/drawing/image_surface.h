#pragma once

#include <QFont>
#include <QImage>

#include "drawing/drawing_surface.h"

namespace aviedit {

// The drawing surface as a picture in memory: the window's canvas keeps one as its
// backing image, and the caption commands render into one off-screen. Text is drawn
// without antialiasing, so that every pixel is either the font's colour or untouched.
// Needs a QGuiApplication (the command line makes one on the offscreen platform).
class ImageSurface : public DrawingSurface {
 public:
  ImageSurface(int width, int height, Rgb background = {240, 240, 240});

  void DrawPicture(int x, int y, const FrameBuffer& picture) override;
  void SetFont(const Font& font) override;
  TextSize TextExtent(const std::string& text) override;
  void DrawText(int x, int y, const std::string& text) override;
  FrameBuffer ReadRect(int left, int top, int width, int height) override;

  // Grows the surface to at least width x height, keeping what it shows.
  void EnsureSize(int width, int height);
  const QImage& image() const { return image_; }
  const Font& font() const { return font_; }

 private:
  QImage image_;
  Rgb background_;
  Font font_;
  QFont qfont_;
};

// The Qt font for a chosen font: the family when the system has it, else the system's sans
// font; the size in pixels at 96 pixels per inch (8 points are 11 pixels).
QFont ToQFont(const Font& font);

}  // namespace aviedit
