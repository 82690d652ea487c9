/*
 * Keeps an RGB888 picture in memory and draws frames and text into it. Frame buffers hold blue,
 * green, red while the image holds red, green, blue, so drawing a picture and reading a rectangle
 * back both swap the outer bytes. Text uses the font last set, and the background colour fills
 * whatever no picture covers, both when the surface grows and when a read reaches past its edges.
 */
#include "drawing/image_surface.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace aviedit {

QFont ToQFont(const Font& wanted) {
  QString family = QString::fromStdString(wanted.family);
  if (!QFontDatabase::hasFamily(family)) {
    family = QFontDatabase::hasFamily("DejaVu Sans")
                 ? QString("DejaVu Sans")
                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  QFont font(family);
  // Points to pixels at 96 per inch, halves away from zero: 8 points are 11 pixels.
  font.setPixelSize(std::max(1, (wanted.point_size * 96 + 36) / 72));
  font.setBold(wanted.bold);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  font.setStrikeOut(wanted.strike_out);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// Sizes below 1 become 1, because a QImage without pixels is null and cannot be painted on. qfont_
// is built from font_, so font_ must stay declared before it.
ImageSurface::ImageSurface(int width, int height, Rgb background)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB888),
      background_(background),
      qfont_(ToQFont(font_)) {
  image_.fill(QColor(background.red, background.green, background.blue));
}

void ImageSurface::EnsureSize(int width, int height) {
  if (width <= image_.width() && height <= image_.height()) return;
  // Each side grows on its own: a 100 x 50 surface asked for 80 x 90 becomes 100 x 90.
  QImage larger(std::max(width, image_.width()), std::max(height, image_.height()),
                QImage::Format_RGB888);
  larger.fill(QColor(background_.red, background_.green, background_.blue));
  QPainter painter(&larger);
  painter.drawImage(0, 0, image_);
  // The painter must let go of the image before it is moved from.
  painter.end();
  image_ = std::move(larger);
}

void ImageSurface::DrawPicture(int x, int y, const FrameBuffer& picture) {
  // Clips the picture to the surface. With x = -5, drawing starts at surface column 0 and picture
  // column 5.
  const int x0 = std::max(0, x);
  const int x1 = std::min(image_.width(), x + picture.width());
  const int y0 = std::max(0, y);
  const int y1 = std::min(image_.height(), y + picture.height());
  for (int sy = y0; sy < y1; ++sy) {
    const std::uint8_t* in = picture.pixel(x0 - x, sy - y);
    std::uint8_t* out = image_.scanLine(sy) + 3 * x0;
    for (int sx = x0; sx < x1; ++sx, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
}

void ImageSurface::SetFont(const Font& font) {
  // Both forms are kept: font_ supplies the colour for drawing, qfont_ the glyphs and their
  // measures.
  font_ = font;
  qfont_ = ToQFont(font);
}

TextSize ImageSurface::TextExtent(const std::string& text) {
  const QFontMetrics metrics(qfont_);
  // The height is that of the font's line, so empty text has width 0 but still a height.
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void ImageSurface::DrawText(int x, int y, const std::string& text) {
  if (text.empty()) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(qfont_);
  painter.setPen(QColor(font_.colour.red, font_.colour.green, font_.colour.blue));
  const QFontMetrics metrics(qfont_);
  // Qt places text by its baseline, so the ascent is added to make y the top edge.
  painter.drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

FrameBuffer ImageSurface::ReadRect(int left, int top, int width, int height) {
  FrameBuffer out(width, height);
  for (int r = 0; r < height; ++r) {
    std::uint8_t* row = out.row(r);
    for (int c = 0; c < width; ++c, row += 3) {
      const int sx = left + c;
      const int sy = top + r;
      if (sx < 0 || sy < 0 || sx >= image_.width() || sy >= image_.height()) {
        row[0] = background_.blue;
        row[1] = background_.green;
        row[2] = background_.red;
        continue;
      }
      const std::uint8_t* in = image_.constScanLine(sy) + 3 * sx;
      row[0] = in[2];
      row[1] = in[1];
      row[2] = in[0];
    }
  }
  return out;
}

}  // namespace aviedit
